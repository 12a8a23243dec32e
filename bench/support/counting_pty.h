#pragma once
// A pseudo-terminal of 80 x 25 whose output is read away and counted, as a terminal emulator
// would.
#include <atomic>
#include <string>
#include <thread>

class CountingPty {
 public:
  // Settled() takes the output as stopped once nothing has come for quietMs milliseconds.
  explicit CountingPty(int quietMs);
  ~CountingPty();
  CountingPty(const CountingPty&) = delete;
  CountingPty& operator=(const CountingPty&) = delete;

  int slave() const { return slave_; }
  void Type(const std::string& keys);
  // Bytes received so far, once the output has stopped arriving.
  long Settled();

 private:
  int quietMs_;
  int master_ = -1;
  int slave_ = -1;
  std::atomic<long> bytes_{0};
  std::thread reader_;
};
