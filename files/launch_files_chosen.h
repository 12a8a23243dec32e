#pragma once
// loadacad.pth in the temporary directory: the chosen drawing's absolute host path and a line
// feed, written by the launcher when the user chooses it. The CAD side opens that host file and
// the logger journals its name, so a rename or a new file in the directory meanwhile cannot
// make them act on another file. One user's own file (util/dos/own_file.h).
#include <optional>
#include <string>
#include <string_view>

// Replaces the chosen file of tempDir (a DOS directory ending in a backslash). Throws RunError.
void WriteChosenFile(std::string_view tempDir, std::string_view hostPath);
// Removes it, for a session without a drawing; a missing file is no failure. Throws RunError.
void RemoveChosenFile(std::string_view tempDir);
// The host path it holds; nullopt when it is missing or cannot be trusted (not a regular file
// of this user's, or one that others may write).
std::optional<std::string> ReadChosenFile(std::string_view tempDir);
