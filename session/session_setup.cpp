#include "session/session_setup.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "util/run_error.h"

// The state file lies alone in a private directory: each save replaces it whole and first looks
// beside it for a killed save's leftover, which would mean reading all of a crowded /tmp.
SessionStateFile::SessionStateFile() {
  const char* given = getenv("TARVELIN_DOS_STATE");
  if (given != nullptr && given[0] != '\0') return;
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/tarvelin-session-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw RunError(kErrPathFileAccess, "cannot create a DOS state directory: " + pattern);
  }
  ownDir_ = pattern;
  std::string file = ownDir_ + "/state";
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    rmdir(ownDir_.c_str());
    throw RunError(kErrPathFileAccess, "cannot create a DOS state file: " + file);
  }
  close(fd);
  setenv("TARVELIN_DOS_STATE", file.c_str(), 1);
}

SessionStateFile::~SessionStateFile() {
  std::error_code ignored;
  if (!ownDir_.empty()) std::filesystem::remove_all(ownDir_, ignored);
}
