#include "session/session_setup.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shared/state_directory.h"
#include "util/run_error.h"

namespace {

constexpr mode_t kPrivate = 0700;

std::string StateDirectoryPath() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/tarvelin";
  const char* tmp = getenv("TMPDIR");
  return std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/tarvelin-" +
         std::to_string(geteuid());
}

// Made once and kept: a directory made and removed every session costs more than the session's
// own file in it.
std::string StateDirectory() {
  std::string directory = StateDirectoryPath();
  if (mkdir(directory.c_str(), kPrivate) != 0 && errno != EEXIST) {
    throw RunError(kErrPathFileAccess,
                   "cannot create a DOS state directory: " + directory + ": " + strerror(errno));
  }
  RequirePrivateDirectory(directory);
  return directory;
}

}  // namespace

// A name of its own for every session, so that two sessions of one user never share a state;
// each save replaces the file whole and first looks beside it for a killed save's leftover,
// which in a small directory of the user's is a short listing.
SessionStateFile::SessionStateFile() {
  const char* given = getenv("TARVELIN_DOS_STATE");
  if (given != nullptr && given[0] != '\0') return;
  std::string file = StateDirectory() + "/state-XXXXXX";
  int fd = mkostemp(file.data(), O_CLOEXEC);
  if (fd < 0) {
    throw RunError(kErrPathFileAccess, "cannot create a DOS state file: " + file);
  }
  close(fd);
  file_ = file;
  setenv("TARVELIN_DOS_STATE", file.c_str(), 1);
}

SessionStateFile::~SessionStateFile() {
  if (!file_.empty()) unlink(file_.c_str());
}
