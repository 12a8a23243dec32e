/*
 * Does clock arithmetic in whole seconds, carries time fields by floor division and formats 16-bit
 * integers.
 */
#include "util/elapsed.h"

#include "util/calendar.h"

namespace {

// Quotient rounded down, and the remainder that goes with it (0 to divisor - 1).
int32_t FloorDivide(int32_t& value, int32_t divisor) {
  int32_t quotient = value / divisor;
  if (value % divisor < 0) --quotient;
  // For -5 and 60 the quotient drops from 0 to -1, leaving 55.
  value -= quotient * divisor;
  return quotient;
}

}  // namespace

std::string ELAPSED(std::string_view start, std::string_view end) {
  int32_t difference = TimeToSeconds(end) - TimeToSeconds(start);
  if (difference < 0) difference += kSecondsPerDay;
  return SecondsToTime(difference);
}

void CarryTime(int32_t& hours, int32_t& minutes, int32_t& seconds) {
  // Seconds go first, so that minutes hold their carry before being divided.
  minutes += FloorDivide(seconds, 60);
  hours += FloorDivide(minutes, 60);
}

std::string IntToStr(int16_t n) {
  // Widened before negating, as int16_t cannot hold 32768.
  uint16_t magnitude = n < 0 ? static_cast<uint16_t>(-static_cast<int32_t>(n)) : n;
  return (n < 0 ? "-" : "") + std::to_string(magnitude);
}
