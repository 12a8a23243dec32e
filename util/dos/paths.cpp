// DOS paths: completed against the current drive and directory, and mapped onto host paths.
#include "util/dos/paths.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "util/dos/dir_search.h"
#include "util/dos/dos_aliases.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_names.h"
#include "util/dos/dos_state.h"
#include "util/dos/failure_cause.h"
#include "util/dos/host_dirs.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace dos {
namespace {

// The names of a path, as views into it.
std::vector<std::string_view> SplitDosPath(std::string_view path) {
  std::vector<std::string_view> parts;
  parts.reserve(8);  // one allocation for most paths
  while (!path.empty()) {
    // A plain loop: find_first_of calls memchr on its set for every byte.
    size_t end = 0;
    while (end < path.size() && path[end] != '\\' && path[end] != '/') ++end;
    parts.emplace_back(path.substr(0, end));
    path.remove_prefix(end == path.size() ? end : end + 1);
  }
  return parts;
}

void AppendName(std::string& dir, std::string_view name) {
  if (dir.back() != '/') dir += '/';
  dir += name;
}

std::string JoinHost(std::string dir, std::string_view name) {
  AppendName(dir, name);
  return dir;
}

// The entry of hostDir that equals `name` ignoring ASCII case: itself when it is listed, else
// the first in byte order; empty when there is none, nullopt when the directory cannot be
// listed. For names that DOS cannot hold, which no listing shows.
std::optional<std::string> ListedMatch(const std::string& hostDir, std::string_view name) {
  std::shared_ptr<const std::vector<std::string>> names = HostNamesForLookup(hostDir);
  if (names == nullptr) return std::nullopt;
  std::string match;
  for (const std::string& candidate : *names) {
    if (candidate == name) return candidate;
    if (EqualsIgnoringCase(candidate, name) && (match.empty() || candidate < match)) {
      match = candidate;
    }
  }
  return match;
}

// The entry of hostDir that a name that DOS cannot hold names: itself when it exists, else the
// first in byte order that equals it ignoring ASCII case.
std::string MatchHostOnlyName(const std::string& hostDir, std::string_view name, bool& exists) {
  exists = HostEntryExists(JoinHost(hostDir, name));
  if (exists) return std::string(name);
  std::optional<std::string> match = ListedMatch(hostDir, name);
  exists = match && !match->empty();
  return exists ? *match : std::string(name);
}

// The entry of hostDir that a listing shows under the DOS name `name`; the name as given when
// none does. An upper-case name mostly names an upper-case entry, which shows its own name and
// is found without the listing; a name with lower-case letters mostly stands for a lower-case
// entry, which only the listing tells from its other cases.
std::string MatchDosName(const std::string& hostDir, std::string_view name, bool& exists) {
  std::string upper = UpperAscii(name);
  exists = !HasLowerAscii(name) && HostEntryExists(JoinHost(hostDir, upper));
  if (exists) return upper;
  std::shared_ptr<const std::vector<std::string>> names = HostNamesForLookup(hostDir);
  if (names == nullptr) {
    // A directory that may be searched but not read: only the names as spelt can be had.
    for (const std::string& spelt : {upper, std::string(name)}) {
      exists = HostEntryExists(JoinHost(hostDir, spelt));
      if (exists) return spelt;
    }
    return std::string(name);
  }
  std::string shown = HostNameShownAs(*names, upper);
  exists = !shown.empty();
  return exists ? shown : std::string(name);
}

std::string MatchName(const std::string& hostDir, std::string_view name, bool& exists) {
  return IsDosName(name) ? MatchDosName(hostDir, name, exists)
                         : MatchHostOnlyName(hostDir, name, exists);
}

// Whether a name, when an entry of that spelling exists, names that entry: an upper-case DOS
// name (the member of its case group that shows the plain name), or one that DOS cannot hold.
// A DOS name with lower-case letters may name another member of its case group.
bool FoundAsGiven(std::string_view name) {
  return !HasLowerAscii(name) || !IsDosName(name);
}

// The names of a DOS path relative to a directory, empty ones left out.
std::vector<std::string_view> NamesOf(std::string_view dosRelative) {
  std::vector<std::string_view> parts = SplitDosPath(dosRelative);
  std::erase(parts, std::string_view());
  return parts;
}

std::string HostPathAsGiven(std::string hostDir, std::span<const std::string_view> parts) {
  for (std::string_view part : parts) AppendName(hostDir, part);
  return hostDir;
}

// The DOS name under which a listing of hostDir shows its entry `name`: an upper-case DOS name
// shows as itself, one with lower-case letters as itself or, in a case group, as an alias. A
// name that DOS cannot hold stays as it is, as the lookup takes it.
std::string ShownName(const std::string& hostDir, const std::string& name) {
  if (FoundAsGiven(name)) return name;
  std::shared_ptr<const std::vector<std::string>> names = HostNamesForLookup(hostDir);
  if (names == nullptr || HostNameShownAs(*names, name) == name) return name;
  std::vector<std::string> dos = DosNamesOf(*names);
  auto at = std::find(names->begin(), names->end(), name);
  return at == names->end() || dos[at - names->begin()].empty() ? name : dos[at - names->begin()];
}

// The DOS path of a host path on a mapped drive, each name as a listing shows it; with
// asNamed, names that show as themselves keep the host's case.
std::optional<std::string> ShownDosPath(std::string_view hostPath, bool asNamed) {
  std::optional<std::string> named = DosPathAsNamedIn(State().drives, hostPath);
  if (!named) return named;
  std::string hostDir = FindDrive((*named)[0])->root;
  std::string dos = named->substr(0, 3);
  for (std::string_view part : NamesOf(std::string_view(*named).substr(3))) {
    std::string name(part), shown = ShownName(hostDir, name);
    if (dos.size() > 3) dos += '\\';
    dos += asNamed && EqualsIgnoringCase(shown, name) ? name : UpperAscii(shown);
    AppendName(hostDir, name);
  }
  return dos;
}

// A drive that TARVELIN_DRIVES does not map: the path is not found, and the cause says why.
[[noreturn]] void ThrowNotMapped(const std::string& full) {
  RunError failure = PathError(kErrPathNotFound, full);
  failure.cause = NotMappedCause(full[0]);
  throw failure;
}

}  // namespace

std::string MatchHostPath(std::string hostDir, std::string_view dosRelative, bool asGivenMissing) {
  std::vector<std::string_view> parts = NamesOf(dosRelative);
  if (parts.empty()) return hostDir;
  // Mostly every name exists as given: one look at the whole path shows it, since the names on
  // the way to an entry that exists exist themselves.
  if (!asGivenMissing && std::all_of(parts.begin(), parts.end(), FoundAsGiven)) {
    std::string asGiven = HostPathAsGiven(hostDir, parts);
    if (HostEntryExists(asGiven)) return asGiven;
  }
  bool exists = true;
  for (std::string_view part : parts) {
    hostDir = JoinHost(hostDir, exists ? MatchName(hostDir, part, exists) : std::string(part));
  }
  return hostDir;
}

std::string FullDosPath(std::string_view dosPath) {
  char letter = CurrentDriveLetter();
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    letter = UpperAscii(dosPath.substr(0, 1))[0];
    dosPath.remove_prefix(2);
  }
  std::string current;
  std::vector<std::string_view> parts;
  if (dosPath.empty() || (dosPath[0] != '\\' && dosPath[0] != '/')) {
    current = CurrentDir(letter);
    parts = SplitDosPath(current);
  }
  for (std::string_view given : SplitDosPath(dosPath)) {
    std::string_view part = WithoutTrailingBlanks(given);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // at the root ".." stays there
      continue;
    }
    // "NAME." is the name without extension.
    if (part.back() == '.' && part.find_first_not_of('.') != std::string::npos) {
      part = WithoutTrailingBlanks(part.substr(0, part.size() - 1));
    }
    // Refused before any host call: a zero byte would end the host path early.
    if (!IsPathName(part, false)) throw RunError(kErrBadFileName);
    if (!part.empty()) parts.push_back(part);
  }
  std::string full;
  full.reserve(4 + current.size() + dosPath.size());
  full = {letter, ':', '\\'};
  for (std::string_view part : parts) {
    if (full.size() > 3) full += '\\';
    full += part;
  }
  return full;
}

std::string ToHostPath(std::string_view dosPath, bool asGivenMissing) {
  std::string full = FullDosPath(dosPath);
  const Drive* drive = FindDrive(full[0]);
  if (drive == nullptr) ThrowNotMapped(full);
  return MatchHostPath(drive->root, std::string_view(full).substr(3), asGivenMissing);
}

std::optional<std::string> HostPathAsGiven(std::string_view dosPath) {
  std::string full = FullDosPath(dosPath);
  const Drive* drive = FindDrive(full[0]);
  if (drive == nullptr) ThrowNotMapped(full);
  std::vector<std::string_view> parts = NamesOf(std::string_view(full).substr(3));
  if (!std::all_of(parts.begin(), parts.end(), FoundAsGiven)) return std::nullopt;
  return HostPathAsGiven(drive->root, parts);
}

std::optional<HostEntry> FindHostEntry(std::string_view dosPath) {
  HostEntry entry;
  std::optional<std::string> asGiven = HostPathAsGiven(dosPath);
  if (asGiven) {
    entry.path = std::move(*asGiven);
    if (StatHostPath(entry.path, entry.status) == 0) return entry;
  }
  entry.path = ToHostPath(dosPath, asGiven.has_value());
  if (StatHostPath(entry.path, entry.status) == 0) return entry;
  return std::nullopt;
}

std::optional<std::string> FromHostPath(std::string_view hostPath) {
  return ShownDosPath(hostPath, false);
}

std::optional<std::string> FromHostPathAsNamed(std::string_view hostPath) {
  return ShownDosPath(hostPath, true);
}

std::string_view HostNameOf(std::string_view hostPath) {
  return hostPath.substr(hostPath.rfind('/') + 1);
}

std::string HostParentOf(const std::string& hostPath) {
  std::string::size_type slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string ExecutableHostPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string ProgramHostPath() {
  std::string executable = ExecutableHostPath();
  const char* place = getenv(kProgramDirVariable);
  if (executable.empty() || place == nullptr || place[0] != '/') return executable;
  std::string directory = place;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (directory != "/") directory += '/';
  return directory + std::string(HostNameOf(executable));
}

}  // namespace dos
