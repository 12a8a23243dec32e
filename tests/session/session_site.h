#pragma once
// A small site for the session runner: drive C with the runner copied into C:\TARVELIN beside a
// stand-in launcher, a configuration, C:\TMP, a job directory and recording programs that note
// each run (program, host directory, arguments) in one file.
#include <string>
#include <vector>

#include "tests/support/site_builder.h"

struct RunnerResult {
  int status = -1;
  std::string errors;  // what the runner and its programs wrote to standard error, then to the
                       // terminal
};

class SessionSite {
 public:
  SessionSite();

  std::string Host(const std::string& relative) const { return site_.Host(relative); }
  // The batch file that the stand-in launcher writes in the run, or none.
  void LauncherWrites(const std::string& batch) { launcherBatch_ = batch; }
  void SetConfig(const std::string& config) const;
  // A program that notes its runs as label (its file name when empty) and then ends with the
  // status in the file beside it named like it with ".status", else 0. HOLD=<label> makes it
  // wait HOLD_SECONDS (default 30) before it ends.
  void AddRecorder(const std::string& relative, const std::string& label = "") const;
  void Set(const std::string& nameValue) { environment_.push_back(nameValue); }
  // The environment of a run, NAME=value; it writes the launcher's batch file to hand over.
  std::vector<std::string> Environment() const;

  // Runs tarvelin-session on a pseudo-terminal in a process group of its own, waiting at most 30
  // seconds. Once a
  // record starts with waitFor, signal goes to the runner (or its whole group, as the terminal
  // sends Ctrl-C).
  RunnerResult Run(const std::string& waitFor = "", int signal = 0, bool toGroup = false) const;
  std::vector<std::string> Records() const;

 private:
  SiteBuilder site_;
  std::string launcherBatch_;
  std::vector<std::string> environment_;
};
