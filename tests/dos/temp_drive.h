#pragma once
// A temporary site: drive C with mixed-case names, long names that DOS cannot see,
// subdirectories and files of known times and sizes, and an empty drive F.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

class TempDrive : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host path under the temporary directory, e.g. Host("c/Jobs/A1").
  std::string Host(const std::string& relative) const { return base_ + "/" + relative; }
  void MakeFile(const std::string& relative, size_t size, time_t modified);
  void MakeDir(const std::string& relative);
  // Points the drive map somewhere else and reloads the DOS state.
  void UseDrives(const std::string& drives);

  static time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

  std::string base_;
};

// Runs body in a forked child and returns its exit status (body's result; 99 on a throw).
int InChild(const std::function<int()>& body);
