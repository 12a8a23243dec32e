/*
 * Records what a run creates so that it can be undone. Paths are noted parents first and removed
 * in the opposite order, which empties a directory before its own turn comes.
 */
#include "site/made_paths.h"

namespace fs = std::filesystem;

void MakeDirectories(const fs::path& directory, MadePaths& made) {
  std::vector<fs::path> missing;
  // symlink_status does not follow links, so a dangling link counts as standing there.
  for (fs::path at = directory; !at.empty() && !fs::exists(fs::symlink_status(at));
       at = at.parent_path()) {
    missing.push_back(at);
    // The root is its own parent; without this the loop would not end.
    if (at == at.parent_path()) break;
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    if (fs::create_directory(*at)) made.paths.push_back(*at);
  }
  if (!fs::is_directory(directory)) {
    throw fs::filesystem_error("not a directory", directory,
                               std::make_error_code(std::errc::not_a_directory));
  }
}

void NoteNewFile(const fs::path& file, MadePaths& made) {
  if (!fs::exists(fs::symlink_status(file))) made.paths.push_back(file);
}

void RemoveMade(const MadePaths& made) {
  for (auto at = made.paths.rbegin(); at != made.paths.rend(); ++at) {
    std::error_code ignored;
    fs::remove(*at, ignored);  // a directory that is not empty stays, with what others put there
  }
}
