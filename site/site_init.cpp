#include "site/site_init.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "shared/config_value.h"
#include "shared/failure_message.h"
#include "site/site_layout.h"
#include "site/site_message.h"
#include "site/site_permissions.h"
#include "site/site_scripts.h"
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace fs = std::filesystem;

namespace {

int LayOutSite(const SiteInitOptions& options, fs::path root, const fs::path& programDir,
               const fs::path& cad, MadePaths& made) {
  MakeDirectories(root, made);
  root = fs::canonical(root);
  std::string drives = UseSiteDrives(root);
  LayOut(options, root, programDir, cad, made);
  if (options.securityOn && MakeUserFile(options, root, made) != 0) return 1;

  std::string command = SessionCommand(drives, SiteProgramDir(root).string());
  WriteSiteScripts(root, drives, command, made);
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
