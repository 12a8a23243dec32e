/*
 * Sets up drives C and D on a temporary directory through the environment and the working
 * directory, then has the DOS layer reload its state; destruction undoes this in the same way. The
 * helpers throw on failure, so a broken setup cannot pass for a test result.
 */
#include "tests/launcher/drawing_drive.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "util/dos/dos_state.h"

DrawingDrives::DrawingDrives() {
  MakeDir("c");
  MakeDir("d");
  std::string drives = "C=" + Host("c") + ";D=" + Host("d");
  setenv("TARVELIN_DRIVES", drives.c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");
  setenv("TARVELIN_SHARE_RETRY_MS", "0", 1);
  if (chdir(Host("c").c_str()) != 0) throw std::runtime_error("chdir failed");
  dos::ReloadState();
}

// This body runs before root_ is destroyed, so the process has left the directory by then.
DrawingDrives::~DrawingDrives() {
  (void)chdir("/");
  unsetenv("TARVELIN_DRIVES");
  unsetenv("TARVELIN_SHARE_RETRY_MS");
  dos::ReloadState();
}

void DrawingDrives::MakeDir(const std::string& relative) const {
  if (mkdir(Host(relative).c_str(), 0755) != 0) throw std::runtime_error("mkdir " + relative);
}

void DrawingDrives::MakeFile(const std::string& relative, off_t size, time_t modified) const {
  std::string path = Host(relative);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ftruncate(fd, size) != 0) throw std::runtime_error("cannot make " + path);
  // Set last, because ftruncate can itself update the modification time.
  timespec times[2] = {{modified, 0}, {modified, 0}};
  futimens(fd, times);
  close(fd);
}

time_t DrawingDrives::LocalTime(int year, int month, int day, int hour, int minute, int second) {
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  return mktime(&local);
}
