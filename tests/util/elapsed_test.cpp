/*
 * Checks the time elapsed between two clock times, the carry from seconds to minutes and hours,
 * and the text of 16-bit numbers up to both limits.
 */
#include "util/elapsed.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

TEST(Elapsed, SpansOfOneDay) {
  // An end before the start lies on the next day: 23:50 to 00:10 is 20 minutes. Equal times give
  // zero, not 24 hours.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"09:15:00", "11:40:30", "02:25:30"}, {"23:50:00", "00:10:00", "00:20:00"},
      {"12:00:00", "12:00:00", "00:00:00"}, {"12:00:01", "12:00:00", "23:59:59"},
      {"00:00:00", "23:59:59", "23:59:59"}, {"11:30:00", "11:39:59", "00:09:59"},
  };
  for (const auto& [start, end, elapsed] : cases) {
    EXPECT_EQ(ELAPSED(start, end), elapsed) << start << " " << end;
  }
}

TEST(Elapsed, CarryTime) {
  struct Case {
    int32_t hours, minutes, seconds;
    int32_t carriedHours, carriedMinutes, carriedSeconds;
  };
  // In 2:59:75 the seconds leave 15 and carry 1, which makes 60 minutes and so 3:00:15.
  const Case cases[] = {
      {2, 59, 75, 3, 0, 15}, {0, 0, 0, 0, 0, 0},           {1, 119, 59, 2, 59, 59},
      {0, 59, 60, 1, 0, 0},  {32767, 59, 60, 32768, 0, 0}, {5, 0, -1, 4, 59, 59},  // rounding down
  };
  for (const Case& c : cases) {
    // CarryTime changes its arguments, so it gets copies.
    int32_t hours = c.hours, minutes = c.minutes, seconds = c.seconds;
    CarryTime(hours, minutes, seconds);
    EXPECT_EQ(std::tie(hours, minutes, seconds),
              std::tie(c.carriedHours, c.carriedMinutes, c.carriedSeconds))
        << c.hours << ":" << c.minutes << ":" << c.seconds;
  }
}

TEST(Elapsed, IntToStr) {
  const std::pair<int16_t, const char*> cases[] = {
      {0, "0"}, {59, "59"}, {-7, "-7"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(IntToStr(n), text);
}

}  // namespace
