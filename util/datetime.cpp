#include "util/datetime.h"

#include <ctime>

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * kNanosPerSecond + now.tv_nsec;
}

void PutTwoDigits(std::string& text, size_t at, int32_t value) {
  text[at] = static_cast<char>('0' + value / 10);
  text[at + 1] = static_cast<char>('0' + value % 10);
}

// Two digits of a time text in 8-bit arithmetic; a text too short reads as zeros.
uint8_t DigitPair(std::string_view time, size_t at) {
  auto digit = [&](size_t i) { return static_cast<uint8_t>(i < time.size() ? time[i] - '0' : 0); };
  return static_cast<uint8_t>(digit(at) * 10 + digit(at + 1));
}

// One number of a date text from position i on: blanks are skipped even between digits,
// and the first other character ends the number and is consumed.
int16_t ReadDateNumber(std::string_view text, size_t& i) {
  uint16_t number = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i++]);
    if (c <= 32) continue;
    if (c < '0' || c > '9') break;
    number = static_cast<uint16_t>(number * 10 + (c - '0'));
  }
  return static_cast<int16_t>(number);
}

int16_t Add16(int16_t a, int b) {
  return static_cast<int16_t>(static_cast<uint16_t>(a + b));
}

}  // namespace

ClockTime ReadClockTime() {
  time_t now = time(nullptr);
  tm local{};
  if (now == static_cast<time_t>(-1) || localtime_r(&now, &local) == nullptr) {
    return {0, 0, 0, true};
  }
  return {static_cast<int16_t>(local.tm_hour), static_cast<int16_t>(local.tm_min),
          static_cast<int16_t>(local.tm_sec), false};
}

void FormatTime(int16_t hour, int16_t minute, int16_t second, std::string& text) {
  char formatted[8];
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
  return DigitPair(time, 0) * 3600 + DigitPair(time, 3) * 60 + DigitPair(time, 6);
}

std::string SecondsToTime(int32_t seconds) {
  std::string text = "00:00:00";
  int32_t rest = seconds % 3600;
  PutTwoDigits(text, 0, seconds / 3600);
  PutTwoDigits(text, 3, rest / 60);
  PutTwoDigits(text, 6, rest % 60);
  return text;
}

DateParts ParseDate(std::string_view text) {
  size_t i = 0;
  DateParts date{};
  date.month = ReadDateNumber(text, i);
  date.day = ReadDateNumber(text, i);
  date.year = ReadDateNumber(text, i);
  if (date.year <= 100) {
    date.year = Add16(date.year, 1900);
    if (date.year < 1980) date.year = Add16(date.year, 100);
  }
  return date;
}

uint16_t PackDosDate(int16_t month, int16_t day, int16_t year) {
  if (year < 1980) year = Add16(year, 1900);
  if (year < 1980) year = Add16(year, 100);
  auto bits = [](int value) { return static_cast<uint16_t>(value); };
  return static_cast<uint16_t>(bits(year - 1980) << 9 | bits(month) << 5 | bits(day));
}

void RetracePause(int16_t count) {
  if (count == 0) return;
  RetraceWait((count + 1) * 25);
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

int16_t TimerRandom(int16_t n) {
  if (n <= 0) return n;
  // The low 16 bits of the nanosecond count change fastest; the low byte goes high, as the
  // timer's first byte read did.
  uint16_t count = static_cast<uint16_t>(MonotonicNanos());
  uint16_t value = static_cast<uint16_t>(count << 8 | count >> 8);
  return static_cast<int16_t>(value % n);
}
