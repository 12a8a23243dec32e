#include "site/site_layout.h"

#include <stdlib.h>
#include <unistd.h>

#include <iostream>

#include "shared/file_names.h"
#include "site/site_config.h"
#include "site/site_message.h"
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
void PlaceProgram(const fs::path& from, const fs::path& to, bool wrap) {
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

// The host directory of one of the site's DOS directories, made with its parents.
std::string MakeSiteDirectory(const std::string& dosDirectory) {
  std::string directory = dosDirectory;
  if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  std::string host = dos::ToHostPath(directory);
  fs::create_directories(host);
  return host;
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
            const fs::path& cad) {
  fs::create_directories(root / kProgramDir);
  fs::create_directories(root / kCadDir);
  fs::create_directories(root / "f");
  std::string jobHost = MakeSiteDirectory(options.jobDir);
  MakeSiteDirectory(options.logDir);
  if (options.securityOn) MakeSiteDirectory(options.userDir);

  bool wrap = IsInstalledPackage(programDir);
  for (const char* name : kSessionPrograms) {
    PlaceProgram(programDir / name, root / kProgramDir / name, wrap);
  }
  for (const char* name : kOtherPrograms) {
    if (fs::exists(programDir / name)) {
      PlaceProgram(programDir / name, root / kProgramDir / name, wrap);
    } else {
      Complain(std::string(name) + " is not beside this program: the site goes without it");
    }
  }
  // The package's own CAD program is followed like the others; a site's own is its own copy.
  PlaceProgram(cad, root / kCadDir / kCadProgramName, wrap && cad.parent_path() == programDir);
  // The adapter reads its command beside itself, byte for byte.
  fs::path command = root / kCadDir / std::string(kCadCommandFileName);
  if (!options.cadCommand.empty()) {
    dos::SafeReplaceHost(command.string(), options.cadCommand + "\n");
  } else {
    fs::remove(command);
  }
  dos::SafeReplaceHost((root / kProgramDir / kConfigFileName).string(), SiteConfigText(options));
  // An existing job file is the site's data: it stays.
  fs::path jobFile = fs::path(jobHost) / kJobFileName;
  if (!fs::exists(jobFile)) dos::SafeReplaceHost(jobFile.string(), "");
}

void MakeUserFile(const SiteInitOptions& options, const fs::path& root) {
  std::string userFile = MakeSiteDirectory(options.userDir) + "/" + std::string(kUserFileName);
  if (fs::exists(userFile)) {
    std::cout << "Kept the user file " << userFile << ".\n";
    return;
  }
  SiteArgs args;
  args.operands = {options.administrator};
  args.configHostPath = (root / kProgramDir / kConfigFileName).string();
  CreateUserFileCommand(args);
}

fs::path SiteProgramDir(const fs::path& root) {
  return root / kProgramDir;
}
