/*
 * Checks the conversions between times, dates and their texts, the packed DOS date, the clock, the
 * retrace waits and the timer's random numbers. The conversions run through tables that include
 * short, overlong and wrapping input. The clock is compared with the system's local time, then
 * read by a separate probe program under a faked time. Waits are measured on the steady clock,
 * which a change of the system time does not disturb.
 */
#include "tests/support/stale_clock_state.h"
#include "util/calendar.h"
#include "util/clock.h"
#include "util/dos_date.h"
#include "util/retrace.h"
#include "util/timer_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

TEST(TimeToSeconds, ReadsDigitPairs) {
  // The digits are weighted without a range check, so "99:99:99" is a valid input.
  const std::pair<std::string, int32_t> cases[] = {
      {"00:00:00", 0},
      {"12:34:56", 45296},
      {"23:59:59", 86399},
      {"99:99:99", 99 * 3600 + 99 * 60 + 99},
      {"12x34y56", 45296},             // separators are not looked at
      {"z0:00:00", 228 * 3600},        // ('z' - '0') * 10 = 740, kept in 8 bits
      {"12:34", 12 * 3600 + 34 * 60},  // a short text reads as zeros where it ends
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(TimeToSeconds(text), seconds) << text;
}

TEST(SecondsToTime, WritesEightCharacters) {
  // 359999 is 99:59:59, the last value whose hours fit two digits.
  const std::pair<int32_t, std::string> cases[] = {
      {0, "00:00:00"},
      {3661, "01:01:01"},
      {86399, "23:59:59"},
      {359999, "99:59:59"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(SecondsToTime(seconds), text) << seconds;
}

TEST(SecondsToTime, RoundTripsEveryTimeOfDay) {
  // ASSERT stops at the first wrong second, where EXPECT could report 86400 of them.
  for (int32_t s = 0; s < 86400; ++s) ASSERT_EQ(TimeToSeconds(SecondsToTime(s)), s);
}

TEST(FormatTime, WritesInPlaceUntilTextIsFull) {
  struct Case {
    int16_t hour, minute, second;
    std::string text, expected;
  };
  // The text is overwritten and never grows: five characters take only "09:05", and a ninth keeps
  // its "+". For hour 100 the tens digit is 10, and '0' + 10 is ':'.
  const Case cases[] = {
      {9, 5, 7, "xx:xx:xx", "09:05:07"},
      {9, 5, 7, "xxxxx", "09:05"},
      {23, 59, 59, "xx:xx:xx", "23:59:59"},
      {1, 2, 3, "xx:xx:xx+", "01:02:03+"},
      {0, 0, 0, "", ""},
      {256 + 9, 5, 7, "xx:xx:xx", "09:05:07"},  // only the low byte counts
      {100, 0, 0, "xx:xx:xx", ":0:00:00"},      // beyond 99: characters past '9'
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    FormatTime(c.hour, c.minute, c.second, text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(ParseDate, ReadsMonthDayYear) {
  struct Case {
    std::string text;
    int16_t month, day, year;
  };
  // Years 0 to 79 gain 2000 and 80 to 100 gain 1900, so 100 becomes 2000, while 101 stays. Blanks
  // and control characters are skipped, which makes "1 2" the month 12. Numbers wrap to 16 bits:
  // 70000 - 65536 = 4464.
  const Case cases[] = {
      {"1/2/03", 1, 2, 2003},
      {"12-31-99", 12, 31, 1999},
      {"1 2-3-4", 12, 3, 2004},
      {"12-25-1992", 12, 25, 1992},
      {"12/25/92", 12, 25, 1992},
      {"1/1/80", 1, 1, 1980},
      {"1/1/79", 1, 1, 2079},
      {"1/1/0", 1, 1, 2000},
      {"1/1/100", 1, 1, 2000},
      {"1/1/101", 1, 1, 101},
      {"1/1/1979", 1, 1, 1979},
      {"", 0, 0, 2000},
      {"7", 7, 0, 2000},
      {"1//5", 1, 0, 2005},
      {"\t1\r/2 /9\x01"
       "9",
       1, 2, 1999},
      {"12 25 92", static_cast<int16_t>(122592 - 2 * 65536), 0, 2000},  // one wrapped number
      {"70000/1/1", 4464, 1, 2001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DateParts d = ParseDate(c.text);
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(d.year, c.year);
  }
}

TEST(PackDosDate, PacksYearMonthDayBits) {
  struct Case {
    int16_t month, day, year;
    uint16_t word;
  };
  // The word holds the years since 1980 from bit 9, the month from bit 5 and the day below:
  // 12/25/1992 gives 12 * 512 + 12 * 32 + 25 = 6553. Years below 80 count from 2000, and other
  // years before 1980 gain 1900, so 92 packs like 1992.
  const Case cases[] = {
      {12, 25, 1992, 6553},
      {12, 25, 92, 6553},
      {1, 1, 1980, 33},
      {1, 1, 0, (20 << 9) | 33},
      {1, 1, 79, (99 << 9) | 33},
      {12, 31, 2107, (127 << 9) | (12 << 5) | 31},
      {1, 32, 1980, 32},                               // a day above 31 spills into the month bits
      {0, 0, 1979, static_cast<uint16_t>(1899 << 9)},  // 1979 + 1900, wrapped to 16 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackDosDate(c.month, c.day, c.year), c.word)
        << c.month << '/' << c.day << '/' << c.year;
  }
}

TEST(PackDosDate, LaterDatesGiveLargerWords) {
  EXPECT_LT(PackDosDate(12, 31, 1999), PackDosDate(1, 1, 2000));
  // The month outweighs any day: January 31 is 32 + 31 = 63 and February 1 is 64 + 1 = 65, with
  // equal year bits.
  EXPECT_LT(PackDosDate(1, 31, 2024), PackDosDate(2, 1, 2024));
  EXPECT_LT(PackDosDate(3, 4, 2026), PackDosDate(3, 5, 2026));
}

TEST(ReadClockTime, GivesLocalTimeOfDay) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    // The clock is read between two calls of time(). If both give the same second, that second is
    // the one ReadClockTime saw; if not, the comparison would be unfair and is tried again, up to
    // five times.
    time_t before = time(nullptr);
    ClockTime now = ReadClockTime();
    if (time(nullptr) != before) continue;  // the second changed under us
    tm local{};
    ASSERT_NE(localtime_r(&before, &local), nullptr);
    EXPECT_FALSE(now.failed);
    EXPECT_EQ(now.hour, local.tm_hour);
    EXPECT_EQ(now.minute, local.tm_min);
    EXPECT_EQ(now.second, local.tm_sec);
    return;
  }
  FAIL() << "the clock never held still for one read";
}

std::string RunProbeUnderFaketime(const std::string& tz) {
  // The probe is a program of its own because a library can be preloaded only when a program
  // starts. DONT_FAKE_MONOTONIC keeps the monotonic clock real, and the ASAN option lets a
  // sanitized probe start although another library is loaded before the sanitizer's.
  std::string command = StaleClockStateCleared() + "env TZ=" + tz +
                        " DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=verify_asan_link_order=0"
                        " LD_PRELOAD=" FAKETIME_LIBRARY
                        " FAKETIME='2026-03-04 09:05:07' '" CLOCK_PROBE "'";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  // The empty text matches no expected output, so the calling test fails.
  if (pipe == nullptr) return output;
  std::array<char, 128> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
  pclose(pipe);
  return output;
}

TEST(ReadClockTime, FollowsFakedLocalTime) {
  // EET-2 is two hours east of UTC: a clock read in UTC would show 07:05:07.
  for (const std::string tz : {"UTC0", "EET-2"}) {
    EXPECT_EQ(RunProbeUnderFaketime(tz), "09:05:07 0\n") << tz;
  }
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(RetracePause, CountZeroDoesNotWait) {
  // The fastest of several calls, so that a descheduled one cannot fail the test; a pause of
  // even 25 retrace starts would show in every call.
  double fastest = 1.0;
  for (int i = 0; i < 20; ++i) {
    Clock::time_point start = Clock::now();
    RetracePause(0);
    fastest = std::min(fastest, SecondsSince(start));
  }
  EXPECT_LT(fastest, 25 * kRetraceSeconds);
}

TEST(RetracePause, WaitsAtLeastItsLength) {
  const double tolerance = 1e-6;  // rounding of the deadline to whole nanoseconds
  // A count n waits for (n + 1) * 25 retraces: 50 for 1 and 125 for 4. Only the lower limit is
  // checked, since a busy machine may wake the test later.
  for (int16_t count : {1, 2, 4}) {
    Clock::time_point start = Clock::now();
    RetracePause(count);
    EXPECT_GE(SecondsSince(start), (count + 1) * 25 * kRetraceSeconds - tolerance) << count;
  }
  Clock::time_point start = Clock::now();
  RetraceWait(3147);
  EXPECT_GE(SecondsSince(start), 3147 * kRetraceSeconds - tolerance);
}

TEST(TimerRandom, StaysInRange) {
  // Zero and negative limits come back unchanged; from 1 upwards the result lies between 0 and n -
  // 1.
  for (int16_t n : {0, -1, -5, INT16_MIN}) EXPECT_EQ(TimerRandom(n), n);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(TimerRandom(1), 0);
  for (int16_t n : {2, 10, 32767}) {
    for (int i = 0; i < 1000; ++i) {
      int16_t value = TimerRandom(n);
      ASSERT_GE(value, 0);
      ASSERT_LT(value, n);
    }
  }
}

TEST(TimerRandom, ChangesBetweenCalls) {
  std::set<int16_t> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(TimerRandom(32767));
  // Calls close together may give equal numbers, so two different ones among a thousand are
  // enough.
  EXPECT_GT(seen.size(), 1u);
}

TEST(TimeText, ClockTimes) {
  for (const char* valid : {"00:00:00", "23:59:59", "09:15:00", "19:05:30"}) {
    EXPECT_TRUE(IsClockTime(valid)) << valid;
  }
  // Unlike TimeToSeconds, this check is strict about separators, ranges and length. "0915:00:" has
  // the right eight characters but its colons in the wrong places.
  for (const char* invalid :
       {"", "9:15:00", "09:15:00 ", "24:00:00", "12:60:00", "12:00:60", "12-00-00", "ab:cd:ef",
        "12:5 :00", "0915:00:", "-1:00:00", "12:-1:00"}) {
    EXPECT_FALSE(IsClockTime(invalid)) << invalid;
  }
}

}  // namespace
