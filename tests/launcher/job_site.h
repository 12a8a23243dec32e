#pragma once
// A job directory of its own on test drive C for each test, and forked children that work on
// it as other workstations would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Record n of a test job file: its description names it, so each record is told apart.
std::string TestJobRecord(int n);
std::string TestJobFile(int count);
// The list line that the screen shows for TestJobRecord(n).
std::string TestJobLine(int n);

class JobSite : public ::testing::Test {
 protected:
  void SetUp() override;

  std::string HostJobFile() const { return hostDir_ + "/tarvelin.job"; }
  std::string HostBackup() const { return hostDir_ + "/tarvelin.bak"; }
  std::string HostDir() const { return hostDir_; }
  std::string JobFileBytes() const;
  void WriteJobFile(std::string_view bytes) const;

  std::string jobDir_;  // DOS path with its closing backslash
  std::string hostDir_;
};

// Runs body in a forked child; its exit status (body's result, 99 on a throw), or 128 + signal.
int InChild(const std::function<int()>& body);
// Starts body in a forked child and gives its process id.
int StartChild(const std::function<int()>& body);
int WaitChild(int pid);
