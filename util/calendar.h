#pragma once
// Calendar dates and times of day: "yyyy-mm-dd" and "hh:mm:ss" read and written, day arithmetic
// and ISO weeks. A date read is one that the calendar has; the DOS layer's dates
// (util/dos_date.h) keep their own rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int32_t kSecondsPerDay = 86400;

// Writes "hh:mm:ss" into text in place, stopping when text is full.
void FormatTime(int16_t hour, int16_t minute, int16_t second, std::string& text);
int32_t TimeToSeconds(std::string_view time);
std::string SecondsToTime(int32_t seconds);
// Whether text is a time of day "hh:mm:ss", 00:00:00 to 23:59:59.
bool IsClockTime(std::string_view text);

struct CivilDate {
  int year, month, day;
};

// Days since 1970-01-01, and the date of such a day.
int32_t DayNumber(CivilDate date);
CivilDate DateOfDay(int32_t day);
CivilDate AddDays(CivilDate date, int32_t days);

// Of a month 1 to 12 of the Gregorian calendar.
int DaysInMonth(int year, int month);
// Exactly "yyyy-mm-dd", of a date that the calendar has: nullopt for 2026-02-31 or 2026-13-01.
std::optional<CivilDate> ParseDateText(std::string_view text);
std::string DateText(CivilDate date);
// The same with day numbers; false for a text that is no such date.
bool ParseDay(std::string_view text, int32_t& day);
std::string DayText(int32_t day);

// "2026-03-04T11:40:30", and whether a text is one, with a real date and time of day.
std::string IsoDateTime(CivilDate date, int32_t secondOfDay);
bool IsIsoDateTime(std::string_view text);

// Monday of the ISO week that holds the day.
int32_t WeekStart(int32_t day);
std::string WeekText(int32_t day);  // 2026-W10; the week belongs to the year of its Thursday
// Months since January of year 0.
int32_t MonthNumber(int32_t day);
std::string MonthText(int32_t monthNumber);  // 2026-03

struct LocalDateTime {
  CivilDate date;
  int32_t secondOfDay;
};
// The local date and time of day from the C library, so that a faked clock reaches it.
LocalDateTime LocalNow();
