#include "temp_drive.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "util/dos/dos_state.h"

void TempDrive::SetUp() {
  char pattern[] = "/tmp/tarvelin-dos-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  base_ = pattern;
  MakeDir("c");
  MakeDir("c/Jobs");
  MakeDir("c/Jobs/A1");
  MakeDir("c/Jobs/A1/Sub");
  MakeDir("c/ToolS");
  MakeDir("c/longdirectoryname");
  MakeDir("f");
  MakeFile("c/Jobs/A1/House.DWG", 1234, LocalTime(1993, 3, 15, 9, 5, 7));
  MakeFile("c/Jobs/A1/plan.dwg", 0, LocalTime(2001, 12, 31, 23, 59, 59));
  MakeFile("c/Jobs/A1/Notes", 10, LocalTime(1975, 6, 1, 12, 0, 0));
  MakeFile("c/Jobs/A1/verylongname.dwg", 5, LocalTime(2000, 1, 1, 0, 0, 0));
  MakeFile("c/Jobs/A1/.hidden", 5, LocalTime(2000, 1, 1, 0, 0, 0));
  MakeFile("c/Jobs/A1/a b.dwg", 5, LocalTime(2000, 1, 1, 0, 0, 0));
  MakeFile("c/autoexec.bat", 77, LocalTime(1990, 1, 2, 3, 4, 5));
  setenv("TARVELIN_DRIVES", ("C=" + Host("c") + ";f=" + Host("f")).c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");
  unsetenv("TARVELIN_SHARE_RETRY_MS");
  ASSERT_EQ(chdir(Host("c/Jobs/A1").c_str()), 0);
  dos::ReloadState();
}

void TempDrive::TearDown() {
  (void)chdir("/");
  std::error_code ignored;
  std::filesystem::remove_all(base_, ignored);
  unsetenv("TARVELIN_DRIVES");
  unsetenv("TARVELIN_DOS_STATE");
  unsetenv("TARVELIN_SHARE_RETRY_MS");
  dos::ReloadState();
}

void TempDrive::MakeFile(const std::string& relative, size_t size, time_t modified) {
  std::string path = Host(relative);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  std::string data(size, 'x');
  ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(size));
  close(fd);
  timeval times[2] = {{modified, 0}, {modified, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

void TempDrive::MakeDir(const std::string& relative) {
  ASSERT_EQ(mkdir(Host(relative).c_str(), 0755), 0) << relative;
}

void TempDrive::UseDrives(const std::string& drives) {
  setenv("TARVELIN_DRIVES", drives.c_str(), 1);
  dos::ReloadState();
}

time_t TempDrive::LocalTime(int year, int month, int day, int hour, int minute, int second) {
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return mktime(&local);
}

int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
