/*
 * Keeps one process-wide table of drives with their current directories, built on the first call
 * of State(). Loading parses the drive map, then takes a starting point from the host working
 * directory, and last lets the state file override it. Saving writes the same lines that loading
 * reads. Translation from host paths to DOS paths searches the same table for the longest matching
 * root.
 */
#include "util/dos/dos_state.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "util/dos/canonical_path.h"
#include "util/dos/dos_names.h"
#include "util/dos/host_dirs.h"
#include "util/dos/host_error.h"
#include "util/dos/paths.h"
#include "util/dos/safe_replace.h"
#include "util/strings.h"
#include "util/whole_io.h"

namespace dos {
namespace {

// Empty until first use and again after ReloadState, which ends the life of every reference and
// Drive pointer handed out before.
std::unique_ptr<DosState> loaded;

bool IsDirectory(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An absolute host directory without trailing slashes, resolved through links when it exists.
std::string NormalRoot(std::string_view given) {
  std::string root = CanonicalRoot(std::string(given));
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// Entries "X=/host/dir" separated by ";"; the first entry of a letter counts.
std::vector<Drive> ParseDrives(const char* text) {
  std::vector<Drive> drives;
  std::string_view rest = text != nullptr ? text : "";
  while (!rest.empty()) {
    std::string_view entry = rest.substr(0, rest.find(';'));
    // The last entry has no ";" behind it, so the step is capped at what is left.
    rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
    if (entry.size() < 3 || entry[1] != '=' || entry[2] != '/') continue;
    char letter = UpperAscii(entry.substr(0, 1))[0];
    // The first entry wins: "C=/a;c=/b" maps C to /a.
    if (letter < 'A' || letter > 'Z' || FindDriveIn(drives, letter) != nullptr) continue;
    drives.push_back({letter, NormalRoot(entry.substr(2)), ""});
  }
  // The list is never empty after this, which StartFromWorkingDirectory relies on when it takes
  // the front drive.
  if (drives.empty()) drives.push_back({'C', "/", ""});
  return drives;
}

// The drive whose root is the longest leading part of cwd, its directory set from the rest.
void StartFromWorkingDirectory(DosState& state) {
  // Stands when the working directory cannot be read or lies on no mapped drive.
  state.current = state.drives.front().letter;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return;
  std::optional<std::string> dosPath = DosPathIn(state.drives, cwd);
  if (!dosPath) return;
  state.current = (*dosPath)[0];
  // Drops the "X:\" in front: with C on /srv/cad, working in /srv/cad/jobs/a gives the directory
  // "JOBS\A".
  FindDriveIn(state.drives, state.current)->dir = dosPath->substr(3);
}

// Lines "current=X" and "X=\DIR"; lines of unmapped drives and other lines are skipped, and so
// are directories that no longer exist.
void ReadStateFile(DosState& state, const char* file) {
  std::string text = ReadWholeFile(file);
  for (std::string_view rest = text; !rest.empty();) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    std::string_view::size_type eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "current" && value.size() == 1 && FindDriveIn(state.drives, value[0])) {
      state.current = FindDriveIn(state.drives, value[0])->letter;
    } else if (key.size() == 1 && !value.empty() && value[0] == '\\') {
      Drive* drive = FindDriveIn(state.drives, key[0]);
      if (drive == nullptr) continue;
      // The new directory is tried on a copy, so one that is gone leaves the drive where it was.
      Drive moved = *drive;
      moved.dir = UpperAscii(value.substr(1));
      if (IsDirectory(HostCurrentDir(moved))) *drive = moved;
    }
  }
}

std::unique_ptr<DosState> LoadState() {
  auto state = std::make_unique<DosState>();
  state->drives = ParseDrives(getenv("TARVELIN_DRIVES"));
  StartFromWorkingDirectory(*state);
  const char* file = getenv("TARVELIN_DOS_STATE");
  // Comes last because it overrides the working directory's choice and needs the drive map to
  // recognise letters.
  if (file != nullptr && *file != '\0') ReadStateFile(*state, file);
  return state;
}

}  // namespace

// The result points into the vector, so it holds only until a drive is added or the table is
// dropped.
Drive* FindDriveIn(std::vector<Drive>& drives, char letter) {
  char upper = UpperAscii(std::string_view(&letter, 1))[0];
  for (Drive& drive : drives) {
    if (drive.letter == upper) return &drive;
  }
  return nullptr;
}

std::optional<std::string> DosPathIn(std::vector<Drive>& drives, std::string_view hostPath) {
  std::optional<std::string> named = DosPathAsNamedIn(drives, hostPath);
  if (named) *named = UpperAscii(*named);
  return named;
}

std::optional<std::string> DosPathAsNamedIn(std::vector<Drive>& drives, std::string_view hostPath) {
  const Drive* best = nullptr;
  std::string_view rest;
  for (const Drive& drive : drives) {
    std::string_view root = drive.root;
    // With the slash kept, the tail of "/tmp" would be "tmp" and fail the boundary test below.
    if (root == "/") root = "";
    if (hostPath.substr(0, root.size()) != root) continue;
    std::string_view tail = hostPath.substr(root.size());
    // The root must end at a component boundary: /srv/cad does not hold /srv/cad2/x, whose tail is
    // "2/x".
    if (!tail.empty() && tail[0] != '/') continue;
    // Of drives with equally long roots, the first in the map is kept.
    if (best == nullptr || drive.root.size() > best->root.size()) {
      best = &drive;
      rest = tail;
    }
  }
  if (best == nullptr) return std::nullopt;
  std::string dos = std::string(1, best->letter) + ":\\";
  for (char c : rest) {
    // Runs of slashes become one backslash, and the tail's leading slash adds none after "C:\":
    // "/a//b/" on a root of "/" ends as "C:\a\b".
    if (c != '/') {
      dos += c;
    } else if (dos.back() != '\\') {
      dos += '\\';
    }
  }
  if (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
  return dos;
}

DosState& State() {
  // LoadState hands its own object to the helpers, since calling State() before loaded is set
  // would start another load.
  if (!loaded) loaded = LoadState();
  return *loaded;
}

void ReloadState() {
  loaded.reset();
  ForgetHostDirs();
}

Drive* FindDrive(char letter) {
  return FindDriveIn(State().drives, letter);
}

void SaveState() {
  const char* file = getenv("TARVELIN_DOS_STATE");
  if (file == nullptr || *file == '\0') return;
  const DosState& state = State();
  std::string text = "current=" + std::string(1, state.current) + "\n";
  for (const Drive& drive : state.drives) {
    // The backslash marks the value as a directory for ReadStateFile, which strips it again; a
    // drive at its root gives "C=\".
    text += std::string(1, drive.letter) + "=\\" + drive.dir + "\n";
  }
  // This session's own, removed at its end: a crash ends the session, so it is not flushed.
  SafeReplaceHost(file, text, {}, 0600, false);
}

}  // namespace dos
