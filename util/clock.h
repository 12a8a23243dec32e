#pragma once
// The two clocks that the programs read: the local time of day and a monotonic count.
#include <cstdint>

struct ClockTime {
  int16_t hour;
  int16_t minute;
  int16_t second;
  bool failed;
};

// Local time of day from the C library, so that a faked clock reaches the programs.
ClockTime ReadClockTime();
// Nanoseconds of the monotonic clock, which no change of the time of day moves.
int64_t MonotonicNanos();
