#include "session/session_setup.h"

#include <stdlib.h>
#include <unistd.h>

#include "util/run_error.h"

SessionStateFile::SessionStateFile() {
  const char* given = getenv("TARVELIN_DOS_STATE");
  if (given != nullptr && given[0] != '\0') return;
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/tarvelin-session-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw RunError(kErrPathFileAccess, "cannot create a DOS state file: " + pattern);
  close(fd);
  ownFile_ = pattern;
  setenv("TARVELIN_DOS_STATE", ownFile_.c_str(), 1);
}

SessionStateFile::~SessionStateFile() {
  if (!ownFile_.empty()) unlink(ownFile_.c_str());
}
