#include "util/timer_random.h"

#include "util/clock.h"

int16_t TimerRandom(int16_t n) {
  if (n <= 0) return n;
  // The low 16 bits of the nanosecond count change fastest; the low byte goes high, as the
  // timer's first byte read did.
  uint16_t count = static_cast<uint16_t>(MonotonicNanos());
  uint16_t value = static_cast<uint16_t>(count << 8 | count >> 8);
  return static_cast<int16_t>(value % n);
}
