#include "site/site_init.h"

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <iostream>

#include "shared/command_line.h"
#include "shared/settings.h"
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

void Warn(const std::string& text) {
  std::cerr << "tarvelin-site: " << text << "\n";
}

[[noreturn]] void Refuse(const std::string& text) {
  throw RunError(kErrRefused, text);
}

[[noreturn]] void WrongCommandLine(const std::string& text) {
  throw RunError(kErrUsage, text);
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

int ParseMinTime(const std::string& text) {
  int minTime = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minTime);
  if (error != std::errc() || end != text.data() + text.size() || minTime < 0 || minTime > 59) {
    WrongCommandLine("--mintime takes a whole number of minutes from 0 to 59");
  }
  return minTime;
}

void CheckOptions(const SiteInitOptions& options) {
  if (options.sort != "none" && options.sort != "name" && options.sort != "date" &&
      options.sort != "size") {
    WrongCommandLine("--sort takes none, name, date or size");
  }
  if (!IsLineText(options.shroom)) WrongCommandLine("--shroom holds a control character");
  for (const std::string* directory : {&options.jobDir, &options.logDir, &options.userDir}) {
    std::string drive = Lower(directory->substr(0, 3));
    if ((drive != "c:\\" && drive != "f:\\") || !IsLineText(*directory)) {
      WrongCommandLine("the site's directories lie on its drives, from c:\\ or f:\\ on: " +
                       *directory);
    }
  }
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The programs of the site: a hard link where the file system allows it, else a copy.
void PlaceProgram(const fs::path& from, const fs::path& to) {
  fs::remove(to);
  if (link(from.c_str(), to.c_str()) == 0) return;
  fs::copy_file(from, to);
  fs::permissions(to, fs::status(from).permissions());
}

// The host directory of one of the site's DOS directories, made with its parents.
std::string MakeSiteDirectory(const std::string& dosDirectory) {
  std::string directory = dosDirectory;
  if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  std::string host = dos::ToHostPath(directory);
  fs::create_directories(host);
  return host;
}

// Everything a session needs must lie beside the site tool (or be named, for the CAD program);
// gives the CAD program.
fs::path FindPrograms(const SiteInitOptions& options, const fs::path& programDir) {
  for (const char* name : kSessionPrograms) {
    if (!fs::exists(programDir / name)) {
      Refuse(std::string(name) + " is not beside this program in " + programDir.string());
    }
  }
  fs::path cad =
      options.cadProgram.empty() ? programDir / kCadStandIn : fs::path(options.cadProgram);
  if (!fs::is_regular_file(cad) || access(cad.c_str(), X_OK) != 0) {
    Refuse("no CAD program to run: " + cad.string() + " is no executable file");
  }
  return cad;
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
            const fs::path& cad) {
  fs::create_directories(root / kProgramDir);
  fs::create_directories(root / kCadDir);
  fs::create_directories(root / "f");
  std::string jobHost = MakeSiteDirectory(options.jobDir);
  MakeSiteDirectory(options.logDir);
  if (options.securityOn) MakeSiteDirectory(options.userDir);

  for (const char* name : kSessionPrograms) {
    PlaceProgram(programDir / name, root / kProgramDir / name);
  }
  for (const char* name : kOtherPrograms) {
    if (fs::exists(programDir / name)) {
      PlaceProgram(programDir / name, root / kProgramDir / name);
    } else {
      Warn(std::string(name) + " is not beside this program: the site goes without it");
    }
  }
  PlaceProgram(cad, root / kCadDir / "acad.exe");
  dos::SafeReplaceHost((root / kProgramDir / "tarvelin.cfg").string(), SiteConfigText(options));
  // An existing job file is the site's data: it stays.
  fs::path jobFile = fs::path(jobHost) / "tarvelin.job";
  if (!fs::exists(jobFile)) dos::SafeReplaceHost(jobFile.string(), "");
}

// The first user file, as create-user-file makes it; one that stands is kept.
void MakeUserFile(const SiteInitOptions& options, const fs::path& root) {
  std::string userFile = MakeSiteDirectory(options.userDir) + "/tarvelin.uid";
  if (fs::exists(userFile)) {
    std::cout << "Kept the user file " << userFile << ".\n";
    return;
  }
  SiteArgs args;
  args.operands = {options.administrator};
  args.configHostPath = (root / kProgramDir / "tarvelin.cfg").string();
  CreateUserFileCommand(args);
}

}  // namespace

SiteInitOptions ParseSiteInit(const std::vector<std::string>& words) {
  static constexpr OptionSpec kSpecs[] = {
      {"force"},
      {"security", "on or off"},
      {"admin", "a name"},
      {"sort", "a mode"},
      {"mintime", "minutes"},
      {"shroom", "a command"},
      {"job", "a directory"},
      {"log", "a directory"},
      {"userid", "a directory"},
      {"cad", "a program"},
      kHelpOption,
  };
  CommandLine line = ParseCommandLine(words, kSpecs);
  SiteInitOptions options;
  std::string security = "on", minTime = "0";
  const std::pair<std::string_view, std::string*> values[] = {
      {"security", &security},  {"admin", &options.administrator}, {"sort", &options.sort},
      {"mintime", &minTime},    {"shroom", &options.shroom},       {"job", &options.jobDir},
      {"log", &options.logDir}, {"userid", &options.userDir},      {"cad", &options.cadProgram},
  };
  for (const GivenOption& given : line.options) {
    options.force |= given.name == "force";
    options.help |= given.name == "help";
    for (const auto& [name, value] : values) {
      if (given.name == name) *value = given.value;
    }
  }
  if (options.help) return options;
  if (line.operands.size() != 1) WrongCommandLine("init takes one directory");
  options.directory = line.operands[0];
  if (security != "on" && security != "off") WrongCommandLine("--security takes on or off");
  options.securityOn = security == "on";
  options.sort = Lower(options.sort);
  options.minTime = ParseMinTime(minTime);
  CheckOptions(options);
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
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string SessionCommand(const std::string& drives, const std::string& programDir) {
  return "TARVELIN_DRIVES=" + ShellQuoted(drives) + " " +
         ShellQuoted(programDir + "/tarvelin-session");
}

void InitSite(const SiteInitOptions& options, const std::string& programDir) {
  fs::path root = fs::absolute(options.directory).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();  // "dir/" as "dir"
  if (root.string().find_first_of(";=") != std::string::npos) {
    Refuse("a site's directory cannot hold ; or = (they separate the drive map)");
  }
  if (fs::exists(root / "drives") && !options.force) {
    Refuse(root.string() + " already holds a site; --force lays it out again, keeping its data");
  }
  if (options.securityOn && options.administrator.empty() &&
      !(options.force && fs::exists(root / "drives"))) {
    Refuse("with security on the site needs an administrator: --admin NAME");
  }
  fs::path cad = FindPrograms(options, programDir);
  fs::create_directories(root);
  root = fs::canonical(root);
  std::string drives = UseSiteDrives(root);
  LayOut(options, root, programDir, cad);
  if (options.securityOn) MakeUserFile(options, root);

  std::string command = SessionCommand(drives, (root / kProgramDir).string());
  // The marker of a laid-out site comes last: an init that failed can simply be run again.
  dos::SafeReplaceHost(
      (root / "session").string(),
      "#!/bin/sh\n# Starts a Tarvelin session on this site.\nexec env " + command + " \"$@\"\n");
  fs::permissions(root / "session", fs::perms(0755));
  dos::SafeReplaceHost((root / "drives").string(), drives + "\n");
  std::cout << "Site laid out in " << root.string() << ".\n"
            << "TARVELIN_DRIVES=" << drives << "\n"
            << "Start a session there with:\n  " << command << "\n"
            << "(also in " << (root / "drives").string() << " and " << (root / "session").string()
            << ")\n";
}
