#pragma once
// What the session runner gives a session before the launcher starts: its own DOS state file,
// so that the drive and directory that the launcher chose carry over to the batch file, and a
// T: drive of this user's own when the drive map has none.
#include <string>

// Sets TARVELIN_DOS_STATE to a private temporary file unless the caller set it; that file is
// removed when the session ends.
class SessionStateFile {
 public:
  SessionStateFile();
  ~SessionStateFile();
  SessionStateFile(const SessionStateFile&) = delete;
  SessionStateFile& operator=(const SessionStateFile&) = delete;

 private:
  std::string ownFile_;
};

// $XDG_STATE_HOME/tarvelin/temp (else ~/.local/state/tarvelin/temp), created with mode 0700;
// an existing one must be a directory of this user's, not a link, and is made 0700. Throws a
// RunError that says why when it cannot be had.
std::string UserTempDirectory();

// Adds T: = UserTempDirectory() to TARVELIN_DRIVES when the map has no T:, and reloads the map.
void AddUserTempDrive();
