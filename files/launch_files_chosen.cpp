#include "files/launch_files_chosen.h"

#include <unistd.h>

#include <cerrno>

#include "files/file_names.h"
#include "util/dos/host_error.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace {

std::string DosPathOf(std::string_view tempDir) {
  return std::string(tempDir) + std::string(kChosenFileName);
}

}  // namespace

void WriteChosenFile(std::string_view tempDir, std::string_view hostPath) {
  // Written anew for every session, just before it is read.
  dos::WriteOwnFile(DosPathOf(tempDir), std::string(hostPath) + "\n", false);
}

void RemoveChosenFile(std::string_view tempDir) {
  std::string host = dos::ToHostPath(DosPathOf(tempDir));
  if (unlink(host.c_str()) != 0 && errno != ENOENT) dos::ThrowHostError(errno, host);
}

std::optional<std::string> ReadChosenFile(std::string_view tempDir) {
  std::string text;
  try {
    // Mostly there in a session; absent when korvash runs by hand.
    std::optional<std::string> read = dos::ReadOwnFileIfPresent(DosPathOf(tempDir));
    if (!read) return std::nullopt;
    text = std::move(*read);
  } catch (const RunError&) {
    return std::nullopt;
  }
  std::string::size_type end = text.find('\n');
  if (end == std::string::npos || end == 0 || text[0] != '/') return std::nullopt;
  return text.substr(0, end);
}
