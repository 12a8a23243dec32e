#pragma once
// A site on a temporary drive for running the real korvash: drive C holds the program directory
// C:\TARVELIN (a copy of the program and tarvelin.cfg) and C:\TEMP, drive F the logs in F:\LOGS.
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/site_builder.h"

inline constexpr const char* kClock = "2026-03-04 11:40:30";

struct RunResult {
  int status;  // exit status, or 128 + signal, or -1 when it outlasted its deadline
  std::string output;
  std::string errors;
};

// The environment of a run: drives, a fixed time zone, the clock faked without the monotonic one,
// and a state home in the directory that holds the first drive's (where T: is made).
std::vector<std::string> RunEnvironment(const std::string& drives);
// The argument vector that runs the program under the faked clock.
std::vector<std::string> FakedClockCommand(const std::string& program,
                                           const std::vector<std::string>& args,
                                           std::string_view clock);
RunResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// A session record as the launcher writes it.
std::string SessionBytes(std::string_view startingTime, std::string_view subNumber = "2  ",
                         std::string_view jobNumber = "123  ");

class KorvashSite {
 public:
  KorvashSite();
  std::string Host(std::string_view relative) const { return site_.Host(relative); }
  const SiteBuilder& Builder() const { return site_; }
  std::string Drives() const;
  void Config(std::string_view lines) const;
  void Session(std::string_view startingTime, std::string_view subNumber = "2  ") const;
  std::string SessionFile() const { return Host("c/temp/TARVELIN.TMP"); }
  std::string JobLog() const { return Host("f/logs/123.LOG"); }
  RunResult Run(const std::vector<std::string>& args, std::string_view clock = kClock) const;
  RunResult RunWithDrives(const std::vector<std::string>& args, const std::string& drives) const;

 private:
  SiteBuilder site_;
};
