/*
 * Keeps the record of the chosen drawing at one DOS path in the temporary directory.
 * FormChosenFile and ParseChosenFile must agree on its text, since what WriteChosenFile leaves is
 * what ReadChosenFile later parses. Writing and removing pass failures on, while reading turns a
 * RunError into nullopt, so that a caller such as DrawingHostName can fall back on another source.
 */
#include "files/launch_files_chosen.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/file_names.h"
#include "util/dos/host_dirs.h"
#include "util/dos/host_error.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace {

std::string DosPathOf(std::string_view tempDir) {
  return std::string(tempDir) + std::string(kChosenFileName);
}

}  // namespace

std::string FormChosenFile(const ChosenFile& chosen) {
  std::string text = chosen.hostPath + "\n";
  if (const std::optional<dos::FileIdentity>& id = chosen.identity) {
    text += std::to_string(id->device) + " " + std::to_string(id->inode) + " " +
            std::to_string(id->changed.tv_sec) + " " + std::to_string(id->changed.tv_nsec) + "\n";
  }
  return text;
}

std::optional<ChosenFile> ParseChosenFile(std::string_view text) {
  std::string_view::size_type end = text.find('\n');
  // The path must be absolute and ended by a line feed, so a record cut off within its first line
  // is not taken for a shorter path.
  if (end == std::string_view::npos || end == 0 || text[0] != '/') return std::nullopt;
  ChosenFile chosen{std::string(text.substr(0, end)), std::nullopt};
  std::string_view rest = text.substr(end + 1);
  if (rest.empty()) return chosen;
  std::string line(rest.substr(0, rest.find('\n')));
  unsigned long long device = 0, inode = 0;
  long long seconds = 0, nanoseconds = 0;
  char extra = 0;
  // The extra %c catches anything after the fourth number: "1 2 3 4" converts four items, "1 2 3 4
  // x" five. A malformed second line voids the whole record instead of passing as a path without
  // identity.
  if (sscanf(line.c_str(), "%llu %llu %lld %lld %c", &device, &inode, &seconds, &nanoseconds,
             &extra) != 4) {
    return std::nullopt;
  }
  chosen.identity =
      dos::FileIdentity{static_cast<dev_t>(device),
                        static_cast<ino_t>(inode),
                        {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
  return chosen;
}

void WriteChosenFile(std::string_view tempDir, const ChosenFile& chosen) {
  // Written anew for every session, just before it is read.
  dos::WriteOwnFile(DosPathOf(tempDir), FormChosenFile(chosen), false);
}

void RemoveChosenFile(std::string_view tempDir) {
  std::string host = dos::ToHostPath(DosPathOf(tempDir));
  if (unlink(host.c_str()) != 0 && errno != ENOENT) dos::ThrowHostError(errno, host);
  dos::NoteHostEntry(host, false);
}

std::optional<ChosenFile> ReadChosenFile(std::string_view tempDir) {
  std::string text;
  try {
    // Mostly there in a session; absent when korvash runs by hand.
    std::optional<std::string> read = dos::ReadOwnFileIfPresent(DosPathOf(tempDir));
    if (!read) return std::nullopt;
    text = std::move(*read);
  } catch (const RunError&) {
    return std::nullopt;
  }
  return ParseChosenFile(text);
}
