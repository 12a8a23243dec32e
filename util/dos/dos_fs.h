#pragma once
// Drives, current directories and DOS paths mapped onto host directories
// (TARVELIN_DRIVES, TARVELIN_DOS_STATE), and the file services that callers use directly.
#include <sys/stat.h>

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
// Absolute upper-case-drive DOS path ("C:\JOBS\x.dwg") of a DOS path relative to the state.
// Blanks at the end of each name are dropped, as DOS drops them; a name that holds a character
// DOS refuses (dos_names.h: IsPathName, wildcards included) throws RunError 64.
std::string FullDosPath(std::string_view dosPath);
// Host path of a DOS path; components matched ignoring ASCII case, missing ones as given.
std::string ToHostPath(std::string_view dosPath, bool asGivenMissing = false);
// The host path of a DOS path with every name as given: where an entry exists, the one that
// ToHostPath finds. Throws as ToHostPath does.
std::string HostPathAsGiven(std::string_view dosPath);
struct HostEntry {
  std::string path;
  struct stat status;  // links followed
};
// The host entry that a DOS path names, as ToHostPath finds it; nullopt when nothing is there.
// Throws as ToHostPath does.
std::optional<HostEntry> FindHostEntry(std::string_view dosPath);
// DOS path in upper case of a host path, if it lies on a mapped drive.
std::optional<std::string> FromHostPath(std::string_view hostPath);
// The same with the names in the host's case: a lookup through it needs no directory listing.
std::optional<std::string> FromHostPathAsNamed(std::string_view hostPath);
// A site's wrapper names the site's program directory in this variable: the installed program
// it starts then takes that directory for its own, and finds the site's tarvelin.cfg there.
inline constexpr const char* kProgramDirVariable = "TARVELIN_PROGRAM_DIR";
// Host path of the running program's own file; empty if it cannot be read. With
// TARVELIN_PROGRAM_DIR set to an absolute directory, the program's name in that directory.
std::string ProgramHostPath();
// Host path of the running program's real file, whatever TARVELIN_PROGRAM_DIR says.
std::string ExecutableHostPath();

void ChangeDirectory(std::string_view dosPath);  // also moves the host working directory
void MakeDirectory(std::string_view dosPath);
void RemoveFile(std::string_view dosPath);

}  // namespace dos
