#pragma once
// A job directory of its own on test drive C for each test, and forked children that work on
// it as other workstations would.
#include <string>
#include <string_view>

#include "tests/support/temp_site.h"

// Record n of a test job file: its description names it, so each record is told apart.
std::string TestJobRecord(int n);
std::string TestJobFile(int count);
// The list line that the screen shows for TestJobRecord(n).
std::string TestJobLine(int n);

class JobSite : public TempSite {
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
