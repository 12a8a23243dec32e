/*
 * A background thread drains and counts what reaches the master side, and Settled() polls that
 * count until it holds still for one quiet period.
 */
#include "bench/support/counting_pty.h"

#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

CountingPty::CountingPty(int quietMs) : quietMs_(quietMs) {
  winsize size = {25, 80, 0, 0};
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    std::exit(1);
  }
  reader_ = std::thread([this] {
    char buffer[4096];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) bytes_ += n;
  });
}

CountingPty::~CountingPty() {
  // Closing the last slave descriptor makes the reader's blocked read fail, so the join can
  // return; the master must stay open until then.
  close(slave_);
  reader_.join();
  close(master_);
}

void CountingPty::Type(const std::string& keys) {
  [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size());
}

long CountingPty::Settled() {
  long last = -1;
  while (last != bytes_) {
    last = bytes_;
    std::this_thread::sleep_for(std::chrono::milliseconds(quietMs_));
  }
  return last;
}
