#pragma once
// The heartbeat while the CAD line runs: written at once and then once a minute by a process of
// its own, so that a write that blocks (a hung network home) never keeps the runner from
// waiting for the CAD program. It ends with the runner, never holds the heartbeat's lock, and
// is stopped when the CAD line has ended.
#include <sys/types.h>

#include <string>

class HeartbeatWriter {
 public:
  // lockFd: the runner's descriptor of the heartbeat's lock, which the writer closes at once.
  HeartbeatWriter(const std::string& tempDir, int lockFd);
  ~HeartbeatWriter();
  HeartbeatWriter(const HeartbeatWriter&) = delete;
  HeartbeatWriter& operator=(const HeartbeatWriter&) = delete;

 private:
  pid_t pid_ = -1;
};
