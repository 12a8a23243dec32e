#pragma once
// Clock, time-of-day and date conversions, and the display-timed pause.
#include <cstdint>
#include <string>
#include <string_view>

struct ClockTime {
  int16_t hour;
  int16_t minute;
  int16_t second;
  bool failed;
};

// Local time of day from the C library, so that a faked clock reaches the programs.
ClockTime ReadClockTime();
// Writes "hh:mm:ss" into text in place, stopping when text is full.
void FormatTime(int16_t hour, int16_t minute, int16_t second, std::string& text);
int32_t TimeToSeconds(std::string_view time);
std::string SecondsToTime(int32_t seconds);

struct DateParts {
  int16_t month;
  int16_t day;
  int16_t year;
};
DateParts ParseDate(std::string_view text);
uint16_t PackDosDate(int16_t month, int16_t day, int16_t year);

// One retrace start stands for one line period of a 31.47 kHz display.
inline constexpr double kRetraceSeconds = 1.0 / 31470.0;
// Waits (count + 1) x 25 retrace starts of real time; count 0 returns at once.
void RetracePause(int16_t count);
// Waits the given number of retrace starts of real time.
void RetraceWait(int32_t retraceStarts);
// 0 .. n-1 from a fast-changing source; n itself for n <= 0.
int16_t TimerRandom(int16_t n);
