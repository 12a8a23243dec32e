#include "site/site_init.h"

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "shared/failure_message.h"
#include "shared/settings.h"
#include "site/made_paths.h"
#include "site/site_permissions.h"
#include "site/site_users.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_state.h"
#include "util/dos/safe_replace.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace fs = std::filesystem;

namespace {

// What a session needs, and what the site's administrator and office use besides.
constexpr const char* kSessionPrograms[] = {"tarvelin", "korvash", "tarvelin-session"};
constexpr const char* kOtherPrograms[] = {"tarvelin-site", "tarvelin-report"};
constexpr const char* kCadStandIn = "tarvelin-cad";
constexpr const char* kProgramDir = "c/tarvelin";
constexpr const char* kCadDir = "c/acad";

void Complain(const std::string& text) {
  std::cerr << "tarvelin-site: " << text << "\n";
}

std::string Lower(std::string text) {
  LowerCaseInPlace(text);
  return text;
}

// A value that holds a line end or another control character would break its line.
bool IsLineText(const std::string& text) {
  for (unsigned char c : text) {
    if (c < ' ' || c == 0x7F) return false;
  }
  return true;
}

std::string WithBackslash(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

bool TakeValue(const std::vector<std::string>& words, size_t& i, std::string& value) {
  if (i + 1 >= words.size()) {
    Complain(words[i] + " needs a value");
    return false;
  }
  value = words[++i];
  return true;
}

bool ParseMinTime(const std::string& text, int& minTime) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minTime);
  if (error == std::errc() && end == text.data() + text.size() && minTime >= 0 && minTime <= 59) {
    return true;
  }
  Complain("--mintime takes a whole number of minutes from 0 to 59");
  return false;
}

bool CheckOptions(const SiteInitOptions& options) {
  if (options.sort != "none" && options.sort != "name" && options.sort != "date" &&
      options.sort != "size") {
    Complain("--sort takes none, name, date or size");
    return false;
  }
  if (!IsLineText(options.shroom)) {
    Complain("--shroom holds a control character");
    return false;
  }
  for (const std::string* directory : {&options.jobDir, &options.logDir, &options.userDir}) {
    std::string drive = Lower(directory->substr(0, 3));
    if ((drive != "c:\\" && drive != "f:\\") || !IsLineText(*directory)) {
      Complain("the site's directories lie on its drives, from c:\\ or f:\\ on: " + *directory);
      return false;
    }
  }
  return true;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The programs of the site: a hard link where the file system allows it, else a copy.
void PlaceProgram(const fs::path& from, const fs::path& to, MadePaths& made) {
  NoteNewFile(to, made);
  fs::remove(to);
  if (link(from.c_str(), to.c_str()) == 0) return;
  fs::copy_file(from, to);
  fs::permissions(to, fs::status(from).permissions());
}

std::string HostDirectory(const std::string& dosDirectory) {
  std::string directory = dosDirectory;
  if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  return dos::ToHostPath(directory);
}

// The host directory of one of the site's shared DOS directories, made with its parents; with
// a group it is the group's, before any file is made in it.
std::string MakeSiteDirectory(const SiteInitOptions& options, const std::string& dosDirectory,
                              MadePaths& made, mode_t groupMode = 02770) {
  std::string host = HostDirectory(dosDirectory);
  MakeDirectories(host, made);
  if (!options.group.empty()) ShareWithGroup(host, SiteGroup(options.group), groupMode);
  return host;
}

// Everything a session needs must lie beside the site tool (or be named, for the CAD program).
bool FindPrograms(const SiteInitOptions& options, const fs::path& programDir, fs::path& cad) {
  for (const char* name : kSessionPrograms) {
    if (!fs::exists(programDir / name)) {
      Complain(std::string(name) + " is not beside this program in " + programDir.string());
      return false;
    }
  }
  cad = options.cadProgram.empty() ? programDir / kCadStandIn : fs::path(options.cadProgram);
  if (!fs::is_regular_file(cad) || access(cad.c_str(), X_OK) != 0) {
    Complain("no CAD program to run: " + cad.string() + " is no executable file");
    return false;
  }
  return true;
}

// The site's drives, made current for this process so that its DOS paths reach the new site.
std::string UseSiteDrives(const fs::path& root) {
  std::string drives = "C=" + (root / "c").string() + ";F=" + (root / "f").string();
  setenv("TARVELIN_DRIVES", drives.c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");
  dos::ReloadState();
  return drives;
}

void LayOut(const SiteInitOptions& options, const fs::path& root, const fs::path& programDir,
            const fs::path& cad, MadePaths& made) {
  MakeDirectories(root / kProgramDir, made);
  MakeDirectories(root / kCadDir, made);
  MakeDirectories(root / "f", made);
  std::string jobHost =
      MakeSiteDirectory(options, options.jobDir, made, options.readable ? 02775 : 02770);
  MakeSiteDirectory(options, options.logDir, made);
  if (options.securityOn) MakeSiteDirectory(options, options.userDir, made);

  for (const char* name : kSessionPrograms) {
    PlaceProgram(programDir / name, root / kProgramDir / name, made);
  }
  for (const char* name : kOtherPrograms) {
    if (fs::exists(programDir / name)) {
      PlaceProgram(programDir / name, root / kProgramDir / name, made);
    } else {
      Complain(std::string(name) + " is not beside this program: the site goes without it");
    }
  }
  PlaceProgram(cad, root / kCadDir / "acad.exe", made);
  NoteNewFile(root / kProgramDir / "tarvelin.cfg", made);
  dos::SafeReplaceHost((root / kProgramDir / "tarvelin.cfg").string(), SiteConfigText(options));
  // An existing job file is the site's data: it stays.
  fs::path jobFile = fs::path(jobHost) / "tarvelin.job";
  if (!fs::exists(jobFile)) {
    NoteNewFile(jobFile, made);
    dos::SafeReplaceHost(jobFile.string(), "");
  }
}

// The first user file, as create-user-file makes it; one that stands is kept.
int MakeUserFile(const SiteInitOptions& options, const fs::path& root, MadePaths& made) {
  std::string userFile = HostDirectory(options.userDir) + "/tarvelin.uid";
  if (fs::exists(userFile)) {
    std::cout << "Kept the user file " << userFile << ".\n";
    return 0;
  }
  NoteNewFile(userFile, made);
  NoteNewFile(HostDirectory(options.userDir) + "/userid.tmp", made);
  SiteArgs args;
  args.operands = {options.administrator};
  args.configHostPath = (root / kProgramDir / "tarvelin.cfg").string();
  return CreateUserFileCommand(args);
}

}  // namespace

std::optional<SiteInitOptions> ParseSiteInit(const std::vector<std::string>& words) {
  SiteInitOptions options;
  std::vector<std::string> operands;
  std::string security = "on", minTime = "0", journal = "off";
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    bool ok = true;
    if (word == "--force") {
      options.force = true;
    } else if (word == "--security") {
      ok = TakeValue(words, i, security);
    } else if (word == "--admin") {
      ok = TakeValue(words, i, options.administrator);
    } else if (word == "--sort") {
      ok = TakeValue(words, i, options.sort);
    } else if (word == "--mintime") {
      ok = TakeValue(words, i, minTime);
    } else if (word == "--shroom") {
      ok = TakeValue(words, i, options.shroom);
    } else if (word == "--job") {
      ok = TakeValue(words, i, options.jobDir);
    } else if (word == "--log") {
      ok = TakeValue(words, i, options.logDir);
    } else if (word == "--userid") {
      ok = TakeValue(words, i, options.userDir);
    } else if (word == "--cad") {
      ok = TakeValue(words, i, options.cadProgram);
    } else if (word == "--journal") {
      ok = TakeValue(words, i, journal);
    } else if (word == "--group") {
      ok = TakeValue(words, i, options.group);
    } else if (word == "--readable") {
      options.readable = true;
    } else if (word.starts_with("--")) {
      Complain("unknown option " + word);
      ok = false;
    } else {
      operands.push_back(word);
    }
    if (!ok) return std::nullopt;
  }
  if (operands.size() != 1) {
    Complain("init takes one directory");
    return std::nullopt;
  }
  options.directory = operands[0];
  if (security != "on" && security != "off") {
    Complain("--security takes on or off");
    return std::nullopt;
  }
  options.securityOn = security == "on";
  if (journal != "on" && journal != "off") {
    Complain("--journal takes on or off");
    return std::nullopt;
  }
  options.journalOn = journal == "on";
  if (options.readable && options.group.empty()) {
    Complain("--readable opens the job directory of a site with --group");
    return std::nullopt;
  }
  options.sort = Lower(options.sort);
  if (!ParseMinTime(minTime, options.minTime) || !CheckOptions(options)) return std::nullopt;
  return options;
}

std::string SiteConfigText(const SiteInitOptions& options) {
  std::vector<std::string> lines = {
      "temp=t:\\",
      "acadexe=c:\\acad\\",
      std::string("security=") + (options.securityOn ? "on" : "off"),
      "userid=" + WithBackslash(Lower(options.userDir)),
      "log=" + WithBackslash(Lower(options.logDir)),
      "job=" + WithBackslash(Lower(options.jobDir)),
      "sort=" + options.sort,
      "mintime=" + std::to_string(options.minTime),
  };
  if (!options.shroom.empty()) lines.push_back("shroom=" + Lower(options.shroom));
  if (options.journalOn) lines.push_back("journal=on");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string SessionCommand(const std::string& drives, const std::string& programDir) {
  return "TARVELIN_DRIVES=" + ShellQuoted(drives) + " " +
         ShellQuoted(programDir + "/tarvelin-session");
}

namespace {

int LayOutSite(const SiteInitOptions& options, fs::path root, const fs::path& programDir,
               const fs::path& cad, MadePaths& made) {
  MakeDirectories(root, made);
  root = fs::canonical(root);
  std::string drives = UseSiteDrives(root);
  LayOut(options, root, programDir, cad, made);
  if (options.securityOn && MakeUserFile(options, root, made) != 0) return 1;

  std::string command = SessionCommand(drives, (root / kProgramDir).string());
  // The marker of a laid-out site comes last: an init that failed can simply be run again.
  NoteNewFile(root / "session", made);
  dos::SafeReplaceHost(
      (root / "session").string(),
      "#!/bin/sh\n# Starts a Tarvelin session on this site.\nexec env " + command + " \"$@\"\n");
  fs::permissions(root / "session", fs::perms(0755));
  NoteNewFile(root / "drives", made);
  dos::SafeReplaceHost((root / "drives").string(), drives + "\n");
  std::cout << "Site laid out in " << root.string() << ".\n"
            << "TARVELIN_DRIVES=" << drives << "\n"
            << "Start a session there with:\n  " << command << "\n"
            << "(also in " << (root / "drives").string() << " and " << (root / "session").string()
            << ")\n";
  return 0;
}

}  // namespace

int InitSite(const SiteInitOptions& options, const std::string& programDir) {
  fs::path root = fs::absolute(options.directory).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();  // "dir/" as "dir"
  if (root.string().find_first_of(";=") != std::string::npos) {
    Complain("a site's directory cannot hold ; or = (they separate the drive map)");
    return 1;
  }
  if (fs::exists(root / "drives") && !options.force) {
    Complain(root.string() + " already holds a site; --force lays it out again, keeping its data");
    return 1;
  }
  if (options.securityOn && options.administrator.empty() &&
      !(options.force && fs::exists(root / "drives"))) {
    Complain("with security on the site needs an administrator: --admin NAME");
    return 1;
  }
  fs::path cad;
  if (!FindPrograms(options, programDir, cad)) return 1;
  if (options.group.empty() && geteuid() == 0) Complain(kRootWithoutGroup);
  MadePaths made;
  try {
    if (LayOutSite(options, root, programDir, cad, made) == 0) return 0;
  } catch (...) {
    RemoveMade(made);
    throw;
  }
  RemoveMade(made);
  return 1;
}

int SiteInitCommand(const std::vector<std::string>& words) {
  std::optional<SiteInitOptions> options = ParseSiteInit(words);
  if (!options) return 2;
  std::string self = dos::ProgramHostPath();
  try {
    return InitSite(*options, fs::path(self).parent_path().string());
  } catch (const SettingsError& error) {
    Complain(error.message);
  } catch (const RunError& failure) {
    Complain(FailureMessage(failure));
  } catch (const std::exception& error) {  // the file system's, or a group not to be had
    Complain(error.what());
  }
  return 1;
}
