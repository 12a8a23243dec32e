#pragma once
// Drives and current directories as DOS sees them (TARVELIN_DRIVES, TARVELIN_DOS_STATE), and
// the directory and file services that callers use directly.
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// Host directory of a mapped drive letter (either case).
std::optional<std::string> DriveRoot(char letter);
char CurrentDriveLetter();  // upper case
// Returns false (and changes nothing) for a drive that is not mapped.
bool SelectDrive(char letter);
// The drive's current directory without drive and leading backslash; empty at the root.
std::string CurrentDir(char letter);

// Also moves the host working directory. A directory that a link leads to out of its drive is
// not found there (drive_links.h).
void ChangeDirectory(std::string_view dosPath);
void MakeDirectory(std::string_view dosPath);
void RemoveFile(std::string_view dosPath);

}  // namespace dos
