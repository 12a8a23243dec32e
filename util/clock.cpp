/*
 * Reads the local time of day, with a flag set and zeros given on failure, and a monotonic
 * nanosecond count meant for measuring intervals.
 */
#include "util/clock.h"

#include <ctime>

ClockTime ReadClockTime() {
  time_t now = time(nullptr);
  tm local{};
  if (now == static_cast<time_t>(-1) || localtime_r(&now, &local) == nullptr) {
    return {0, 0, 0, true};
  }
  return {static_cast<int16_t>(local.tm_hour), static_cast<int16_t>(local.tm_min),
          static_cast<int16_t>(local.tm_sec), false};
}

int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * int64_t{1'000'000'000} + now.tv_nsec;
}
