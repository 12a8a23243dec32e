// Calendar dates: which texts are dates, day arithmetic over leap days and year ends, and ISO
// weeks, with the weeks 53 and the weeks that belong to the next or the last year.
#include "util/calendar.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// A text that is no date fails the test but still gives a number back, so that the call can stand
// inside an expectation.
int32_t Day(std::string_view text) {
  int32_t day = 0;
  EXPECT_TRUE(ParseDay(text, day)) << text;
  return day;
}

TEST(Calendar, ReadsOnlyDatesThatTheCalendarHas) {
  // 2000 is a leap year because 400 divides it; 1900 and 2100 are not, being divisible by 100
  // only. The form is strict too: ten characters, with no sign, blank or missing zero where a
  // digit belongs.
  const std::pair<const char*, bool> cases[] = {
      {"2024-02-29", true},   {"2000-02-29", true},   {"2026-02-28", true},  {"2026-12-31", true},
      {"2026-01-01", true},   {"1970-01-01", true},   {"2026-04-30", true},  {"9999-12-31", true},
      {"2026-02-29", false},  {"1900-02-29", false},  {"2100-02-29", false}, {"2026-02-31", false},
      {"2026-04-31", false},  {"2026-13-01", false},  {"2026-00-10", false}, {"2026-03-00", false},
      {"2026-03-32", false},  {"2026-3-04", false},   {"2026-03-4", false},  {" 2026-03-04", false},
      {"2026-03-04 ", false}, {"2026-03-04x", false}, {"2026/03/04", false}, {"+026-03-04", false},
      {"-026-03-04", false},  {"2026-+3-04", false},  {"2026-03- 4", false}, {"", false},
      {"yyyy-mm-dd", false},
  };
  for (const auto& [text, isDate] : cases) {
    std::optional<CivilDate> date = ParseDateText(text);
    EXPECT_EQ(date.has_value(), isDate) << text;
    int32_t day = -1;
    EXPECT_EQ(ParseDay(text, day), isDate) << text;
    // A refused text has no date to write back, and an empty optional must not be dereferenced.
    if (!isDate) continue;
    EXPECT_EQ(DateText(*date), text);
    EXPECT_EQ(DayText(day), text);
  }
}

TEST(Calendar, DayArithmeticOverLeapDaysAndYearEnds) {
  // Each case is a start date, the days to add and the expected date. From 2024-01-01 it takes 366
  // days to the next new year, from 2025-01-01 only 365.
  const std::tuple<CivilDate, int32_t, const char*> cases[] = {
      {{1970, 1, 1}, 0, "1970-01-01"},   {{1970, 1, 1}, -1, "1969-12-31"},
      {{2024, 2, 28}, 1, "2024-02-29"},  {{2024, 2, 29}, 1, "2024-03-01"},
      {{2025, 2, 28}, 1, "2025-03-01"},  {{2024, 3, 1}, -1, "2024-02-29"},
      {{2100, 3, 1}, -1, "2100-02-28"},  {{2000, 3, 1}, -1, "2000-02-29"},
      {{2026, 12, 31}, 1, "2027-01-01"}, {{2027, 1, 1}, -1, "2026-12-31"},
      {{2024, 1, 1}, 366, "2025-01-01"}, {{2025, 1, 1}, 365, "2026-01-01"},
  };
  for (const auto& [date, days, text] : cases) {
    EXPECT_EQ(DateText(AddDays(date, days)), text) << DateText(date) << " + " << days;
    // The day number must move by exactly the days added, which checks both directions of the
    // conversion against each other.
    EXPECT_EQ(DayNumber(AddDays(date, days)), DayNumber(date) + days) << text;
  }
  // Day 0 is 1970-01-01, and earlier days are negative: 1969-12-31 is -1.
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DayNumber({2026, 3, 4}), Day("2026-03-04"));
  EXPECT_EQ(DateText(DateOfDay(Day("2024-02-29"))), "2024-02-29");
}

TEST(Calendar, IsoWeeksAndMonths) {
  // Each case is a day, its ISO week and the Monday of that week. A week belongs to the year that
  // holds its Thursday: 2027-01-01 is a Friday, the Thursday before it is 2026-12-31, so the week
  // is 2026-W53. The week of Monday 2024-12-30 has its Thursday on 2025-01-02 and is 2025-W01.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"2026-03-04", "2026-W10", "2026-03-02"}, {"2026-03-08", "2026-W10", "2026-03-02"},
      {"2026-01-01", "2026-W01", "2025-12-29"}, {"2027-01-01", "2026-W53", "2026-12-28"},
      {"2024-12-30", "2025-W01", "2024-12-30"}, {"2021-01-03", "2020-W53", "2020-12-28"},
      {"2020-12-31", "2020-W53", "2020-12-28"}, {"2015-12-31", "2015-W53", "2015-12-28"},
      {"2016-01-03", "2015-W53", "2015-12-28"}, {"2016-01-04", "2016-W01", "2016-01-04"},
      {"2027-01-03", "2026-W53", "2026-12-28"}, {"2027-01-04", "2027-W01", "2027-01-04"},
      {"2008-12-29", "2009-W01", "2008-12-29"}, {"2025-12-28", "2025-W52", "2025-12-22"},
      {"2024-02-29", "2024-W09", "2024-02-26"},
  };
  for (const auto& [day, week, monday] : cases) {
    EXPECT_EQ(WeekText(Day(day)), week) << day;
    EXPECT_EQ(DayText(WeekStart(Day(day))), monday) << day;
  }
  EXPECT_EQ(MonthText(MonthNumber(Day("2026-03-04"))), "2026-03");
  EXPECT_EQ(MonthText(MonthNumber(Day("2025-12-31"))), "2025-12");
  // Month numbers run on over the year's end, so December and the January after it are neighbours.
  EXPECT_EQ(MonthNumber(Day("2026-01-01")), MonthNumber(Day("2025-12-31")) + 1);
}

TEST(Calendar, IsoDateTimes) {
  // 42030 seconds are 11 * 3600 + 40 * 60 + 30.
  EXPECT_EQ(IsoDateTime({2026, 3, 4}, 42030), "2026-03-04T11:40:30");
  EXPECT_EQ(IsoDateTime({2026, 12, 31}, kSecondsPerDay - 1), "2026-12-31T23:59:59");
  // Only the plain form passes: a "T" between date and time, seconds present, no zone letter,
  // hours up to 23, and a date that the calendar has.
  const std::pair<const char*, bool> cases[] = {
      {"2026-03-04T11:40:30", true},   {"2024-02-29T00:00:00", true},
      {"2026-02-29T11:40:30", false},  {"2026-03-04T24:00:00", false},
      {"2026-03-04 11:40:30", false},  {"2026-03-04T11:40", false},
      {"2026-03-04T11:40:30Z", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsIsoDateTime(text), valid) << text;
}

}  // namespace
