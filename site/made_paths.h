#pragma once
// What one run of init made, so that a failed run takes it away again and leaves the directory
// as it found it; what stood before (a site's data above all) is never on the list.
#include <filesystem>
#include <vector>

struct MadePaths {
  std::vector<std::filesystem::path> paths;  // in the order made
};

// Makes the directory and its missing parents, noting each one made.
void MakeDirectories(const std::filesystem::path& directory, MadePaths& made);
// Notes a file that is about to be made, when nothing stands at its name yet.
void NoteNewFile(const std::filesystem::path& file, MadePaths& made);
// Removes what was made, the last first; a directory only when it is empty again.
void RemoveMade(const MadePaths& made);
