#pragma once
// Temporary sites for tests: a fresh host directory with drives C and F of the DOS layer on it,
// and whole-file reads and writes of host files.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

// A fresh directory, removed with everything in it at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, std::string_view bytes);
bool HostFileExists(const std::string& path);
// The names in a host directory, without "." and "..".
std::set<std::string> HostDirectoryNames(const std::string& hostDir);

// Runs body in a forked child and returns its exit status (body's result; 99 on a throw), or
// 128 + the signal that ended it.
int InChild(const std::function<int()>& body);
// Starts body in a forked child and gives its process id, for WaitChild.
int StartChild(const std::function<int()>& body);
int WaitChild(int pid);

class SiteBuilder;

// For each test a fresh site laid out by the site builder: drive C on Host("c") and drive F on
// Host("f"), both empty, with no state file and the DOS state reloaded in this process; all of
// it undone at the end.
class TempSite : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host path under the site's directory, e.g. Host("c/Jobs/A1").
  std::string Host(const std::string& relative) const { return base_ + "/" + relative; }
  // A file of size bytes, its time of last change set to modified.
  void MakeFile(const std::string& relative, size_t size, time_t modified);
  void MakeDir(const std::string& relative);
  // Points the drive map somewhere else and reloads the DOS state.
  void UseDrives(const std::string& drives);

  static time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

  std::shared_ptr<SiteBuilder> site_;
  std::string base_;  // the site's root
};
