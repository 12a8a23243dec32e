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
// Host path of a DOS path: each DOS name is the entry that a listing of its directory shows
// under that name (its own name, or its alias), a name that DOS cannot hold the entry of that
// name, else ignoring ASCII case; missing ones as given.
std::string ToHostPath(std::string_view dosPath, bool asGivenMissing = false);
// The host path of a DOS path with every name as given, when an entry that exists there is the
// one that ToHostPath finds; nullopt when a name may stand for another entry (a DOS name with
// lower-case letters, of which a listing may show another case). Throws as ToHostPath does.
std::optional<std::string> HostPathAsGiven(std::string_view dosPath);
struct HostEntry {
  std::string path;
  struct stat status;  // links followed
};
// The host entry that a DOS path names, as ToHostPath finds it; nullopt when nothing is there.
// Throws as ToHostPath does.
std::optional<HostEntry> FindHostEntry(std::string_view dosPath);
// Whether the last name of a DOS path is the alias of an existing entry (a DOS name typed for a
// new file that would stand in that entry's way). Throws as ToHostPath does.
bool NamesAnAlias(std::string_view dosPath);
// DOS path in upper case of a host path, if it lies on a mapped drive.
std::optional<std::string> FromHostPath(std::string_view hostPath);
// The same with the names in the host's case: a lookup through it needs no directory listing.
std::optional<std::string> FromHostPathAsNamed(std::string_view hostPath);
// Host path of the running program's own file; empty if it cannot be read.
std::string ProgramHostPath();

void ChangeDirectory(std::string_view dosPath);  // also moves the host working directory
void MakeDirectory(std::string_view dosPath);
void RemoveFile(std::string_view dosPath);

}  // namespace dos
