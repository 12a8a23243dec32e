/*
 * Creates a site or lays an existing one out again, as one step that is undone if it fails.
 * InitSite first makes the refusals that need no change on disk, then lets LayOutSite do the work,
 * and last has the finished site checked. What gets made is noted in a MadePaths that is handed
 * down through the steps.
 */
#include "site/site_init.h"

#include <unistd.h>

#include <filesystem>

#include "site/site_check.h"
#include "site/site_layout.h"
#include "site/site_message.h"
#include "site/site_permissions.h"
#include "site/site_scripts.h"
#include "util/run_error.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(const std::string& text) {
  throw RunError(kErrRefused, text);
}

void LayOutSite(const SiteInitOptions& options, fs::path root, const fs::path& programDir,
                const fs::path& cad, MadePaths& made) {
  MakeDirectories(root, made);
  // canonical needs an existing path, so this has to follow MakeDirectories.
  root = fs::canonical(root);
  // Sets the drives before LayOut, which turns the DOS directories of the options into host paths
  // through them.
  std::string drives = UseSiteDrives(root);
  LayOut(options, root, programDir, cad, made);
  // Comes after LayOut because creating the user file reads the configuration written there.
  if (options.securityOn) MakeUserFile(options, root, made);

  std::string command = SessionCommand(drives, SiteProgramDir(root).string());
  WriteSiteScripts(root, drives, command, made);
}

}  // namespace

void InitSite(const SiteInitOptions& options, const std::string& programDir) {
  fs::path root = fs::absolute(options.directory).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();  // "dir/" as "dir"
  if (root.string().find_first_of(";=") != std::string::npos) {
    Refuse("a site's directory cannot hold ; or = (they separate the drive map)");
  }
  if (fs::exists(root / "drives") && !options.force) {
    Refuse(root.string() + " already holds a site; --force lays it out again, keeping its data");
  }
  // A forced run over an existing site may go without a name, since its user file may already be
  // there and is then kept.
  if (options.securityOn && options.administrator.empty() &&
      !(options.force && fs::exists(root / "drives"))) {
    Refuse("with security on the site needs an administrator: --admin NAME");
  }
  // Before anything is made: root's site of a group needs the administrator's account.
  if (options.securityOn && !options.group.empty()) AdministratorAccount(options.owner);
  fs::path cad = FindPrograms(options, programDir);
  if (options.group.empty() && geteuid() == 0) Complain(kRootWithoutGroup);
  MadePaths made;
  try {
    LayOutSite(options, root, programDir, cad, made);
  } catch (...) {
    // Removes what was noted up to the failure and passes the error on unchanged.
    RemoveMade(made);
    throw;
  }
  // Stands outside the try block, so a failing check does not take the finished site away, and its
  // warnings do not make init fail.
  CheckLaidOutSite(fs::canonical(root));
}
