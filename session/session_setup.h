#pragma once
// What the session runner gives a session before the launcher starts: its own DOS state file,
// so that the drive and directory that the launcher chose carry over to the batch file (its T:
// drive comes from shared/user_temp_drive.h).
#include <string>

// Sets TARVELIN_DOS_STATE, unless the caller set it, to a file of this session's own in this
// user's state directory: $XDG_RUNTIME_DIR/tarvelin, else tarvelin-UID in $TMPDIR or /tmp. The
// directory must be a directory of this user's, not a link; it is made 0700 and stays, the file
// is removed when the session ends.
class SessionStateFile {
 public:
  SessionStateFile();
  ~SessionStateFile();
  SessionStateFile(const SessionStateFile&) = delete;
  SessionStateFile& operator=(const SessionStateFile&) = delete;

 private:
  std::string file_;
};
