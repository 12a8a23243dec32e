#pragma once
// Drives C and D of the DOS layer on fresh directories, for the tests of the drawing list and
// the launch files; C: is current at its root.
#include <ctime>
#include <string>

#include "tests/shared/test_files.h"

class DrawingDrives {
 public:
  DrawingDrives();
  ~DrawingDrives();
  DrawingDrives(const DrawingDrives&) = delete;
  DrawingDrives& operator=(const DrawingDrives&) = delete;

  // Host path under the drives' directory, e.g. Host("c/jobs").
  std::string Host(const std::string& relative) const { return root_.path() + "/" + relative; }
  void MakeDir(const std::string& relative) const;
  // A file of size bytes (sparse beyond the first) last written at the given local time.
  void MakeFile(const std::string& relative, off_t size, time_t modified) const;

  static time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

 private:
  TempDir root_;
};
