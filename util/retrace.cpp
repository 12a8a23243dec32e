#include "util/retrace.h"

#include <ctime>

#include "util/clock.h"

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

}  // namespace

int32_t RetraceStartsOfPause(int16_t count) {
  return count > 0 ? (count + 1) * 25 : 0;
}

void RetracePause(int16_t count) {
  RetraceWait(RetraceStartsOfPause(count));
}

void RetraceWait(int32_t retraceStarts) {
  if (retraceStarts <= 0) return;
  // Against an absolute deadline, so that an interrupted or failed sleep never lengthens or
  // shortens the wait.
  int64_t deadline =
      MonotonicNanos() + static_cast<int64_t>(retraceStarts * kRetraceSeconds * kNanosPerSecond);
  timespec until{static_cast<time_t>(deadline / kNanosPerSecond),
                 static_cast<long>(deadline % kNanosPerSecond)};
  while (MonotonicNanos() < deadline) {
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
  }
}
