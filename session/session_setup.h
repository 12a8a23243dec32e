#pragma once
// What the session runner gives a session before the launcher starts: its own DOS state file,
// so that the drive and directory that the launcher chose carry over to the batch file (its T:
// drive comes from shared/user_temp_drive.h).
#include <string>

// Sets TARVELIN_DOS_STATE to a file in a private temporary directory unless the caller set it;
// the directory is removed when the session ends.
class SessionStateFile {
 public:
  SessionStateFile();
  ~SessionStateFile();
  SessionStateFile(const SessionStateFile&) = delete;
  SessionStateFile& operator=(const SessionStateFile&) = delete;

 private:
  std::string ownDir_;
};
