/*
 * Converts between date and time texts, civil dates, day numbers and month numbers. Most date work
 * passes through the day number, days since 1970-01-01, so that month ends, leap years and week
 * boundaries reduce to integer arithmetic. Texts are built by writing digits into a fixed template
 * such as "0000-00-00". The parsers check length and separators before reading digits by position,
 * while the formatters and TimeToSeconds check no ranges and rely on the caller.
 */
#include "util/calendar.h"

#include <chrono>
#include <ctime>

namespace {

void PutTwoDigits(std::string& text, size_t at, int32_t value) {
  text[at] = static_cast<char>('0' + value / 10);
  text[at + 1] = static_cast<char>('0' + value % 10);
}

// Two digits of a time text in 8-bit arithmetic; a text too short reads as zeros.
uint8_t DigitPair(std::string_view time, size_t at) {
  auto digit = [&](size_t i) { return static_cast<uint8_t>(i < time.size() ? time[i] - '0' : 0); };
  return static_cast<uint8_t>(digit(at) * 10 + digit(at + 1));
}

// highest limits the tens digit alone, so with '2' an hour of 29 still passes. The text must reach
// at least to at + 1.
bool IsTwoDigits(std::string_view text, size_t at, char highest) {
  char tens = text[at];
  char units = text[at + 1];
  return tens >= '0' && tens <= highest && units >= '0' && units <= '9';
}

using std::chrono::sys_days;
using std::chrono::year_month_day;

year_month_day CivilOf(int32_t day) {
  return year_month_day{sys_days{std::chrono::days{day}}};
}

// value in width digits with leading zeros at text[at]: digit by digit, since a booking writes
// nothing else formatted and printf's code would be read in for this alone.
void PutDigits(std::string& text, size_t at, size_t width, int value) {
  // Fills from the right and drops digits that do not fit: 12345 in width 4 leaves 2345. A
  // negative value would give characters below '0'.
  for (size_t i = at + width; i > at; value /= 10) text[--i] = static_cast<char>('0' + value % 10);
}

// The number of width digits at text[at]; -1 unless every one is a digit.
int DigitsAt(std::string_view text, size_t at, size_t width) {
  int value = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

void FormatTime(int16_t hour, int16_t minute, int16_t second, std::string& text) {
  char formatted[8];
  // Each part keeps only its low 8 bits, so an hour of 260 is written as 04. Parts from 100 on
  // give a first character beyond '9'.
  const uint8_t parts[3] = {static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                            static_cast<uint8_t>(second)};
  for (int i = 0; i < 3; ++i) {
    formatted[i * 3] = static_cast<char>('0' + parts[i] / 10);
    formatted[i * 3 + 1] = static_cast<char>('0' + parts[i] % 10);
    if (i < 2) formatted[i * 3 + 2] = ':';
  }
  for (size_t i = 0; i < text.size() && i < sizeof formatted; ++i) text[i] = formatted[i];
}

int32_t TimeToSeconds(std::string_view time) {
  // Separators are skipped unread: "11:40:30" gives 39600 + 2400 + 30 = 42030.
  return DigitPair(time, 0) * 3600 + DigitPair(time, 3) * 60 + DigitPair(time, 6);
}

// Nothing wraps at midnight: 86400 gives "24:00:00". Two digits hold the hours for 0 to 359999
// seconds.
std::string SecondsToTime(int32_t seconds) {
  std::string text = "00:00:00";
  int32_t rest = seconds % 3600;
  PutTwoDigits(text, 0, seconds / 3600);
  PutTwoDigits(text, 3, rest / 60);
  PutTwoDigits(text, 6, rest % 60);
  return text;
}

bool IsClockTime(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  if (!IsTwoDigits(text, 0, '2') || !IsTwoDigits(text, 3, '5') || !IsTwoDigits(text, 6, '5')) {
    return false;
  }
  // Rules out 24 to 29; comparing as text works because both characters are known to be digits.
  return text.substr(0, 2) <= "23";
}

int32_t DayNumber(CivilDate date) {
  year_month_day ymd{std::chrono::year{date.year} / date.month / date.day};
  return static_cast<int32_t>(sys_days{ymd}.time_since_epoch().count());
}

CivilDate DateOfDay(int32_t day) {
  year_month_day ymd = CivilOf(day);
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Going through day numbers carries over month ends: 2026-02-28 plus 1 is 2026-03-01.
CivilDate AddDays(CivilDate date, int32_t days) {
  return DateOfDay(DayNumber(date) + days);
}

int DaysInMonth(int year, int month) {
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // The month indexes the table, so it must already be 1 to 12.
  return kMonthDays[month - 1] + (month == 2 && leap);
}

std::optional<CivilDate> ParseDateText(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  CivilDate date{DigitsAt(text, 0, 4), DigitsAt(text, 5, 2), DigitsAt(text, 8, 2)};
  // A part with a non-digit arrives as -1 and fails these tests. The month is checked before
  // DaysInMonth uses it as an index.
  if (date.year < 0 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

std::string DateText(CivilDate date) {
  std::string text = "0000-00-00";
  PutDigits(text, 0, 4, date.year);
  PutDigits(text, 5, 2, date.month);
  PutDigits(text, 8, 2, date.day);
  return text;
}

bool ParseDay(std::string_view text, int32_t& day) {
  std::optional<CivilDate> date = ParseDateText(text);
  // day keeps its old value when the text is no date.
  if (date) day = DayNumber(*date);
  return date.has_value();
}

std::string DayText(int32_t day) {
  return DateText(DateOfDay(day));
}

std::string IsoDateTime(CivilDate date, int32_t secondOfDay) {
  std::string text = DateText(date) + "T00:00:00";
  PutDigits(text, 11, 2, secondOfDay / 3600);
  PutDigits(text, 14, 2, secondOfDay / 60 % 60);
  PutDigits(text, 17, 2, secondOfDay % 60);
  return text;
}

bool IsIsoDateTime(std::string_view text) {
  // The length test comes first because the index and both substr calls depend on it.
  return text.size() == 19 && text[10] == 'T' && ParseDateText(text.substr(0, 10)) &&
         IsClockTime(text.substr(11));
}

int32_t WeekStart(int32_t day) {
  unsigned isoWeekday = std::chrono::weekday{sys_days{std::chrono::days{day}}}.iso_encoding();
  return day - static_cast<int32_t>(isoWeekday - 1);  // Monday is 1
}

std::string WeekText(int32_t day) {
  // The Thursday decides the year: for Friday 2027-01-01 it is 2026-12-31, 364 days after 1
  // January, and 364 / 7 + 1 gives 2026-W53.
  int32_t thursday = WeekStart(day) + 3;
  CivilDate date = DateOfDay(thursday);
  int32_t week = (thursday - DayNumber({date.year, 1, 1})) / 7 + 1;
  std::string text = "0000-W00";
  PutDigits(text, 0, 4, date.year);
  PutDigits(text, 6, 2, week);
  return text;
}

int32_t MonthNumber(int32_t day) {
  CivilDate date = DateOfDay(day);
  // Neighbouring months differ by 1 even across a year end. 2026-03 is 2026 * 12 + 2 = 24314,
  // which MonthText divides back into 2026 and 2 + 1.
  return date.year * 12 + date.month - 1;
}

std::string MonthText(int32_t monthNumber) {
  std::string text = "0000-00";
  PutDigits(text, 0, 4, monthNumber / 12);
  PutDigits(text, 5, 2, monthNumber % 12 + 1);
  return text;
}

LocalDateTime LocalNow() {
  // Date and time come from one reading, so they cannot fall on different sides of midnight.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
          local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec};
}
