/*
 * Does the clock arithmetic on times of day and checks their text form.
 */
#include "logger/elapsed.h"

#include "util/datetime.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;

// Quotient rounded down, and the remainder that goes with it (0 to divisor - 1).
int32_t FloorDivide(int32_t& value, int32_t divisor) {
  // Division truncates towards zero: -5 by 60 gives 0 and remainder -5, corrected to quotient -1
  // and remainder 55.
  int32_t quotient = value / divisor;
  if (value % divisor < 0) --quotient;
  value -= quotient * divisor;
  return quotient;
}

bool IsTwoDigits(std::string_view text, size_t at, char highest) {
  char tens = text[at];
  char units = text[at + 1];
  return tens >= '0' && tens <= highest && units >= '0' && units <= '9';
}

}  // namespace

std::string ELAPSED(std::string_view start, std::string_view end) {
  int32_t difference = TimeToSeconds(end) - TimeToSeconds(start);
  // An end before the start is taken as past midnight: 23:50:00 to 00:10:00 gives -85200, then
  // 1200 seconds.
  if (difference < 0) difference += kSecondsPerDay;
  return SecondsToTime(difference);
}

void CarryTime(int32_t& hours, int32_t& minutes, int32_t& seconds) {
  // Seconds go first, because their carry can push the minutes out of range.
  minutes += FloorDivide(seconds, 60);
  hours += FloorDivide(minutes, 60);
}

std::string IntToStr(int16_t n) {
  // Widened before negating, so that -32768 keeps its magnitude of 32768.
  uint16_t magnitude = n < 0 ? static_cast<uint16_t>(-static_cast<int32_t>(n)) : n;
  return (n < 0 ? "-" : "") + std::to_string(magnitude);
}

bool IsClockTime(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  if (!IsTwoDigits(text, 0, '2') || !IsTwoDigits(text, 3, '5') || !IsTwoDigits(text, 6, '5')) {
    return false;
  }
  // The digit check lets 24 to 29 through; two digits compare correctly as text.
  return text.substr(0, 2) <= "23";
}
