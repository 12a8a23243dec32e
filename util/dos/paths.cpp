// DOS paths: completed against the current drive and directory, and mapped onto host paths.
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "util/dos/dos_fs.h"
#include "util/dos/dos_names.h"
#include "util/dos/dos_state.h"
#include "util/run_error.h"

namespace dos {
namespace {

// The names of a path, as views into it.
std::vector<std::string_view> SplitDosPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::string_view::size_type end = path.find_first_of("\\/");
    parts.emplace_back(path.substr(0, end));
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
  }
  return parts;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  return dir.back() == '/' ? dir + std::string(name) : dir + "/" + std::string(name);
}

// The entry of hostDir that names `name`: itself when it exists, else the first in byte order
// that equals it ignoring ASCII case; `exists` tells whether there was one.
std::string MatchName(const std::string& hostDir, std::string_view name, bool& exists) {
  struct stat st;
  exists = lstat(JoinHost(hostDir, name).c_str(), &st) == 0;
  if (exists) return std::string(name);
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) return std::string(name);
  std::string match;
  while (const dirent* entry = readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (EqualsIgnoringCase(candidate, name) && (match.empty() || candidate < match)) {
      match = candidate;
    }
  }
  closedir(dir);
  exists = !match.empty();
  return exists ? match : std::string(name);
}

}  // namespace

std::string MatchHostPath(std::string hostDir, std::string_view dosRelative) {
  bool exists = true;
  for (std::string_view part : SplitDosPath(dosRelative)) {
    if (part.empty()) continue;
    hostDir = JoinHost(hostDir, exists ? MatchName(hostDir, part, exists) : part);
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
  std::string full = std::string(1, letter) + ":\\";
  for (std::string_view part : parts) {
    if (full.size() > 3) full += '\\';
    full += part;
  }
  return full;
}

std::string ToHostPath(std::string_view dosPath) {
  std::string full = FullDosPath(dosPath);
  const Drive* drive = FindDrive(full[0]);
  if (drive == nullptr) throw RunError(kErrPathNotFound);
  return MatchHostPath(drive->root, std::string_view(full).substr(3));
}

std::optional<std::string> FromHostPath(std::string_view hostPath) {
  return DosPathIn(State().drives, hostPath);
}

std::string ProgramHostPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

}  // namespace dos
