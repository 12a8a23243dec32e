#include "site/site_layout.h"

#include <stdlib.h>
#include <unistd.h>

#include <iostream>

#include "files/file_names.h"
#include "site/site_config.h"
#include "site/site_message.h"
#include "site/site_permissions.h"
#include "site/site_scripts.h"
#include "site/site_users.h"
#include "util/dos/dos_state.h"
#include "util/dos/paths.h"
#include "util/dos/safe_replace.h"
#include "util/run_error.h"

namespace fs = std::filesystem;

namespace {

// What a session needs, and what the site's administrator and office use besides.
constexpr const char* kSessionPrograms[] = {"tarvelin", "korvash", "tarvelin-session"};
constexpr const char* kOtherPrograms[] = {"tarvelin-site", "tarvelin-report"};
constexpr const char* kCadStandIn = "tarvelin-cad";
constexpr const char* kCadAdapter = "tarvelin-cad-open";
constexpr const char* kProgramDir = "c/tarvelin";
constexpr const char* kCadDir = "c/acad";

// An installed package reaches its configuration in /etc through a link beside its programs; a
// build tree has none. Sites laid out from a package follow its upgrades.
bool IsInstalledPackage(const fs::path& programDir) {
  return fs::is_symlink(programDir / kConfigFileName);
}

// The programs of the site: a wrapper for an installed program, else a hard link where the file
// system allows it, else a copy.
void PlaceProgram(const fs::path& from, const fs::path& to, bool wrap, MadePaths& made) {
  NoteNewFile(to, made);
  fs::remove(to);
  if (wrap) {
    dos::SafeReplaceHost(to.string(), WrapperText(from, to.parent_path()));
    fs::permissions(to, fs::perms(0755));
    return;
  }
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

// The user directory: with a group, the administrator's and the group's, 2750, so that only
// that account may put a user file there.
void MakeUserDirectory(const SiteInitOptions& options, MadePaths& made) {
  std::string host = HostDirectory(options.userDir);
  MakeDirectories(host, made);
  if (options.group.empty()) return;
  ShareWithGroup(host, SiteGroup(options.group), 02750, AdministratorAccount(options.owner));
}

}  // namespace

fs::path FindPrograms(const SiteInitOptions& options, const fs::path& programDir) {
  for (const char* name : kSessionPrograms) {
    if (!fs::exists(programDir / name)) {
      throw RunError(kErrRefused,
                     std::string(name) + " is not beside this program in " + programDir.string());
    }
  }
  fs::path cad = !options.cadProgram.empty()   ? fs::path(options.cadProgram)
                 : !options.cadCommand.empty() ? programDir / kCadAdapter
                                               : programDir / kCadStandIn;
  if (!fs::is_regular_file(cad) || access(cad.c_str(), X_OK) != 0) {
    throw RunError(kErrRefused,
                   "no CAD program to run: " + cad.string() + " is no executable file" +
                       (options.cadProgram.empty() ? " (the stand-in comes with the package "
                                                     "tarvelin-demo; --cad names another)"
                                                   : ""));
  }
  return cad;
}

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
  if (options.securityOn) MakeUserDirectory(options, made);

  bool wrap = IsInstalledPackage(programDir);
  for (const char* name : kSessionPrograms) {
    PlaceProgram(programDir / name, root / kProgramDir / name, wrap, made);
  }
  for (const char* name : kOtherPrograms) {
    if (fs::exists(programDir / name)) {
      PlaceProgram(programDir / name, root / kProgramDir / name, wrap, made);
    } else {
      Complain(std::string(name) + " is not beside this program: the site goes without it");
    }
  }
  // The package's own CAD program is followed like the others; a site's own is its own copy.
  PlaceProgram(cad, root / kCadDir / kCadProgramName, wrap && cad.parent_path() == programDir,
               made);
  // The adapter reads its command beside itself, byte for byte.
  fs::path command = root / kCadDir / std::string(kCadCommandFileName);
  if (!options.cadCommand.empty()) {
    NoteNewFile(command, made);
    dos::SafeReplaceHost(command.string(), options.cadCommand + "\n");
  } else {
    fs::remove(command);
  }
  NoteNewFile(root / kProgramDir / kConfigFileName, made);
  dos::SafeReplaceHost((root / kProgramDir / kConfigFileName).string(), SiteConfigText(options));
  // An existing job file is the site's data: it stays.
  fs::path jobFile = fs::path(jobHost) / kJobFileName;
  if (!fs::exists(jobFile)) {
    NoteNewFile(jobFile, made);
    dos::SafeReplaceHost(jobFile.string(), "");
  }
}

void MakeUserFile(const SiteInitOptions& options, const fs::path& root, MadePaths& made) {
  std::string userDir = HostDirectory(options.userDir);
  std::string userFile = userDir + "/" + std::string(kUserFileName);
  if (fs::exists(userFile)) {
    std::cout << "Kept the user file " << userFile << ".\n";
  } else {
    NoteNewFile(userFile, made);
    NoteNewFile(userDir + "/" + std::string(kUserTempName), made);
    SiteArgs args;
    args.operands = {options.administrator};
    args.configHostPath = (root / kProgramDir / kConfigFileName).string();
    CreateUserFileCommand(args);
  }
  // A site laid out before, its user file the group's to write, is given to the administrator.
  if (!options.group.empty()) {
    GiveUserFile(userFile, AdministratorAccount(options.owner), SiteGroup(options.group));
  }
}

fs::path SiteProgramDir(const fs::path& root) {
  return root / kProgramDir;
}
