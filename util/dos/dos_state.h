#pragma once
// The drive map and the current drive and directories, shared by the DOS layer's services.
// Loaded on first use from TARVELIN_DRIVES and TARVELIN_DOS_STATE (or the host working directory).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct Drive {
  char letter;       // upper case
  std::string root;  // host directory, absolute, without trailing slash ("/" for the host root)
  std::string dir;   // current directory: upper-case DOS path without leading backslash
};

struct DosState {
  std::vector<Drive> drives;  // in the order of TARVELIN_DRIVES
  char current;
};

DosState& State();
// Drops the cached map and state; the next use reads the environment again (for tests).
void ReloadState();
// The mapped drive of a letter in either case, or nullptr.
Drive* FindDrive(char letter);
Drive* FindDriveIn(std::vector<Drive>& drives, char letter);
// The upper-case DOS path of an absolute host path on the drive with the longest matching root.
std::optional<std::string> DosPathIn(std::vector<Drive>& drives, std::string_view hostPath);
// The same with the names in the case that the host gives them.
std::optional<std::string> DosPathAsNamedIn(std::vector<Drive>& drives, std::string_view hostPath);
// Writes the state file named by TARVELIN_DOS_STATE, if set, by a rename over it.
void SaveState();

}  // namespace dos
