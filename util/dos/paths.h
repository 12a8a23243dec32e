#pragma once
// DOS paths and the host paths they stand for, on the drives that TARVELIN_DRIVES maps.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "util/dos/dos_state.h"

namespace dos {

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
// DOS path in upper case of a host path, if it lies on a mapped drive, each name as a listing
// shows it (an alias where it has one).
std::optional<std::string> FromHostPath(std::string_view hostPath);
// The same with the names that show as themselves in the host's case.
std::optional<std::string> FromHostPathAsNamed(std::string_view hostPath);
// The host path of a DOS path relative to hostDir ("JOBS\\A1\\X.DWG"): each name as ToHostPath
// finds it; names that do not exist are used as given.
// asGivenMissing: the caller has just found nothing at the path with the names as given.
std::string MatchHostPath(std::string hostDir, std::string_view dosRelative,
                          bool asGivenMissing = false);
inline std::string HostCurrentDir(const Drive& drive) {
  return MatchHostPath(drive.root, drive.dir);
}
// The directory that holds a host path: "." for a bare name, "/" for one in the root.
std::string HostParentOf(const std::string& hostPath);
// The last name of a host path: all of it when it has no "/".
std::string_view HostNameOf(std::string_view hostPath);
// A site's wrapper names the site's program directory in this variable: the installed program
// it starts then takes that directory for its own, and finds the site's tarvelin.cfg there.
inline constexpr const char* kProgramDirVariable = "TARVELIN_PROGRAM_DIR";
// Host path of the running program's own file; empty if it cannot be read. With
// TARVELIN_PROGRAM_DIR set to an absolute directory, the program's name in that directory.
std::string ProgramHostPath();
// Host path of the running program's real file, whatever TARVELIN_PROGRAM_DIR says.
std::string ExecutableHostPath();

}  // namespace dos
