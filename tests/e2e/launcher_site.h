#pragma once
// A site for running the real tarvelin: drive C holds the program directory C:\TARVELIN (a
// copy of the program and tarvelin.cfg), C:\ACAD with acad.exe, C:\JOBS, C:\LOGS and C:\TEMP;
// drive D a directory D:\WORK. Security is off.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/site_builder.h"
#include "tmux_session.h"

class LauncherSite {
 public:
  explicit LauncherSite(const std::string& program);
  std::string Host(std::string_view relative) const { return site_.Host(relative); }
  // Replaces tarvelin.cfg by these lines (each ended with CR LF).
  void Config(const std::vector<std::string>& lines) const;
  // Jobs 1 to count, each with its path in C:\JOBS\A1.
  void Jobs(int count) const;
  std::string JobFile() const { return Host("c/jobs/tarvelin.job"); }
  std::string StateFile() const { return Host("state"); }
  // The environment of a run: drives, the state file, NETUSER.
  std::vector<std::string> Environment() const;
  // Runs tarvelin in tmux from C:\ .
  std::unique_ptr<TmuxSession> Start(TmuxSession::Options options = {}) const;
  std::vector<std::string> Command() const;

 private:
  SiteBuilder site_;
};

// Record n of the job file that Jobs writes.
std::string SiteJobRecord(int n);
