#pragma once
// The session record TARVELIN.TMP in the temporary directory: eight lines that carry one
// working session from the launcher to the logger, read by line number.
#include <string>
#include <string_view>

#include "files/file_names.h"

// What the launcher hands over, each field as it holds it (blank-padded to its width).
struct SessionStart {
  std::string userName;        // 20
  std::string jobDescription;  // 33
  std::string jobNumber;       // 5
  std::string subNumber;       // 3
  std::string fileName;
  std::string extension;
};

// The values of lines 3 to 8, trailing blanks kept.
struct SessionRecord {
  std::string userName;
  std::string jobDescription;
  std::string jobNumber;
  std::string subNumber;
  std::string fileSelected;
  std::string startingTime;
};

// The file's bytes for a session starting at time ("hh:mm:ss").
std::string FormSessionRecord(const SessionStart& start, std::string_view time);
// The values by line number; fewer than eight lines is reading past the end (62).
SessionRecord ParseSessionRecord(std::string_view bytes);
// The eight lines again with a new starting time; whatever followed them is dropped.
std::string RestartSessionRecord(std::string_view bytes, std::string_view time);

void WriteSessionRecord(std::string_view tempDir, const SessionStart& start);
void ResetStartTime(std::string_view sessionFile);
SessionRecord ReadSessionRecord(std::string_view sessionFile);
// The record's bytes, as ReadSessionRecord reads them.
std::string ReadSessionBytes(std::string_view sessionFile);
