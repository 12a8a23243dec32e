#pragma once
// loadacad.pth in the temporary directory: the chosen drawing's absolute host path and a line
// feed, then, for a drawing chosen from the list, which file it was when listed (device,
// inode, change time: four decimal numbers separated by blanks) and a line feed. Written by
// the launcher when the user chooses it. The CAD side opens that host file, once it has made
// sure that it is still the file listed, and the logger journals its name, so a rename or a
// new file in the directory meanwhile cannot make them act on another file. A record of one
// line, as launchers before wrote them, is read as a path without identity. One user's own
// file (util/dos/own_file.h).
#include <optional>
#include <string>
#include <string_view>

#include "util/dos/dir_search.h"

struct ChosenFile {
  std::string hostPath;
  std::optional<dos::FileIdentity> identity;  // none for a new drawing or an older record
};

std::string FormChosenFile(const ChosenFile& chosen);
// nullopt for a text of no known form.
std::optional<ChosenFile> ParseChosenFile(std::string_view text);

// Replaces the chosen file of tempDir (a DOS directory ending in a backslash). Throws RunError.
void WriteChosenFile(std::string_view tempDir, const ChosenFile& chosen);
// Removes it, for a session without a drawing; a missing file is no failure. Throws RunError.
void RemoveChosenFile(std::string_view tempDir);
// What it holds; nullopt when it is missing or cannot be trusted (not a regular file of this
// user's, or one that others may write).
std::optional<ChosenFile> ReadChosenFile(std::string_view tempDir);
