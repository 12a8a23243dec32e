/*
 * Gives tests their temporary directories, host file access, child processes and a site with the
 * drives C: and F:. TempSite hands the drive map to the DOS layer through the environment, so each
 * change of a variable is followed by dos::ReloadState(). SetUp builds the site before it names
 * the drives, and TearDown undoes both.
 */
#include "tests/support/temp_site.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/site_builder.h"
#include "util/dos/dos_state.h"

TempDir::TempDir() {
  // A TMPDIR that is set but empty counts as unset, and /tmp is used.
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvelin-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Collects the error, since a destructor must not throw when something cannot be removed.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file throws, so it cannot be taken for an empty one.
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteHostFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool HostFileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

std::set<std::string> HostDirectoryNames(const std::string& hostDir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(hostDir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

int StartChild(const std::function<int()>& body) {
  // Text still buffered at the fork would exist in both processes and could come out twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Stays 99 when body throws; the exception must not travel on into the child's copy of the
    // test runner.
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    _exit(status);
  }
  return pid;
}

int WaitChild(int pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal gives 128 plus its number, so SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int InChild(const std::function<int()>& body) {
  return WaitChild(StartChild(body));
}

void TempSite::SetUp() {
  site_ = std::make_shared<SiteBuilder>();
  base_ = site_->Root();
  MakeDir("c");
  MakeDir("f");
  unsetenv("TARVELIN_DOS_STATE");
  UseDrives(site_->Drives("CF"));
}

void TempSite::TearDown() {
  // The current directory may lie within the site, so it is left before the site is removed.
  [[maybe_unused]] int left = chdir("/");
  site_.reset();
  unsetenv("TARVELIN_DRIVES");
  unsetenv("TARVELIN_DOS_STATE");
  dos::ReloadState();
}

void TempSite::MakeFile(const std::string& relative, size_t size, time_t modified) {
  std::string path = Host(relative);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  std::string data(size, 'x');
  ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(size));
  close(fd);
  // Access and modification time are set alike, and after the writing, which would otherwise move
  // the latter to now.
  timeval times[2] = {{modified, 0}, {modified, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

void TempSite::MakeDir(const std::string& relative) {
  ASSERT_EQ(mkdir(Host(relative).c_str(), 0755), 0) << relative;
}

void TempSite::UseDrives(const std::string& drives) {
  setenv("TARVELIN_DRIVES", drives.c_str(), 1);
  dos::ReloadState();
}

time_t TempSite::LocalTime(int year, int month, int day, int hour, int minute, int second) {
  tm local{};
  // tm counts years from 1900 and months from 0: March 1994 is 94 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether summer time applies on that date.
  local.tm_isdst = -1;
  return mktime(&local);
}
