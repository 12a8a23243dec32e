// DOS paths: completed against the current drive and directory, and mapped onto host paths.
#include "util/dos/paths.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "util/dos/dos_fs.h"
#include "util/dos/dos_names.h"
#include "util/dos/dos_state.h"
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
// listed.
std::optional<std::string> ListedMatch(const std::string& hostDir, std::string_view name) {
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) return std::nullopt;
  std::string match;
  while (const dirent* entry = readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (candidate == name) {
      match = candidate;
      break;
    }
    if (EqualsIgnoringCase(candidate, name) && (match.empty() || candidate < match)) {
      match = candidate;
    }
  }
  closedir(dir);
  return match;
}

// The entry of hostDir that names `name`: itself when it exists, else the first in byte order
// that equals it ignoring ASCII case; `exists` tells whether there was one.
std::string MatchName(const std::string& hostDir, std::string_view name, bool& exists) {
  struct stat st;
  exists = lstat(JoinHost(hostDir, name).c_str(), &st) == 0;
  if (exists) return std::string(name);
  std::optional<std::string> match = ListedMatch(hostDir, name);
  exists = match && !match->empty();
  return exists ? *match : std::string(name);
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

}  // namespace

std::string MatchHostPath(std::string hostDir, std::string_view dosRelative, bool asGivenMissing) {
  std::vector<std::string_view> parts = NamesOf(dosRelative);
  if (parts.empty()) return hostDir;
  // Mostly every name exists as given: one look at the whole path shows it, since the names on
  // the way to an entry that exists exist themselves. Else, when the directory can be listed
  // through the names as given, they are its names and only the last one is looked for.
  std::string asGiven = HostPathAsGiven(hostDir, parts);
  struct stat st;
  if (!asGivenMissing && lstat(asGiven.c_str(), &st) == 0) return asGiven;
  std::string dir = HostPathAsGiven(hostDir, std::span(parts).first(parts.size() - 1));
  if (std::optional<std::string> match = ListedMatch(dir, parts.back())) {
    return JoinHost(dir, match->empty() ? parts.back() : std::string_view(*match));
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
  if (drive == nullptr) throw PathError(kErrPathNotFound, full);
  return MatchHostPath(drive->root, std::string_view(full).substr(3), asGivenMissing);
}

std::string HostPathAsGiven(std::string_view dosPath) {
  std::string full = FullDosPath(dosPath);
  const Drive* drive = FindDrive(full[0]);
  if (drive == nullptr) throw PathError(kErrPathNotFound, full);
  return HostPathAsGiven(drive->root, NamesOf(std::string_view(full).substr(3)));
}

std::optional<HostEntry> FindHostEntry(std::string_view dosPath) {
  HostEntry entry{HostPathAsGiven(dosPath), {}};
  if (stat(entry.path.c_str(), &entry.status) == 0) return entry;
  entry.path = ToHostPath(dosPath);
  if (stat(entry.path.c_str(), &entry.status) == 0) return entry;
  return std::nullopt;
}

std::optional<std::string> FromHostPath(std::string_view hostPath) {
  return DosPathIn(State().drives, hostPath);
}

std::optional<std::string> FromHostPathAsNamed(std::string_view hostPath) {
  return DosPathAsNamedIn(State().drives, hostPath);
}

std::string HostParentOf(const std::string& hostPath) {
  std::string::size_type slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string ProgramHostPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

}  // namespace dos
