#include "site/site_init.h"

#include <filesystem>

#include "shared/config_value.h"
#include "shared/failure_message.h"
#include "site/site_layout.h"
#include "site/site_message.h"
#include "site/site_scripts.h"
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace fs = std::filesystem;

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
  fs::create_directories(root);
  root = fs::canonical(root);
  std::string drives = UseSiteDrives(root);
  LayOut(options, root, programDir, cad);
  if (options.securityOn && MakeUserFile(options, root) != 0) return 1;

  std::string command = SessionCommand(drives, SiteProgramDir(root).string());
  WriteSiteScripts(root, drives, command);
  return 0;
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
    Complain(FailureMessage(failure.code));
  } catch (const fs::filesystem_error& error) {
    Complain(error.what());
  }
  return 1;
}
