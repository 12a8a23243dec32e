/*
 * Converts between clock texts and seconds by fixed positions: hours at 0, minutes at 3, seconds
 * at 6. TimeToSeconds reads those digits without checking separators or ranges; IsClockTime is the
 * separate strict test. FormatTime fills a string the caller has already sized, while
 * SecondsToTime builds its own.
 */
#include "util/time_text.h"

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

// Reads at and at + 1 unchecked, so the caller must have tested the length first.
bool IsTwoDigits(std::string_view text, size_t at, char highest) {
  char tens = text[at];
  char units = text[at + 1];
  return tens >= '0' && tens <= highest && units >= '0' && units <= '9';
}

}  // namespace

void FormatTime(int16_t hour, int16_t minute, int16_t second, std::string& text) {
  char formatted[8];
  const uint8_t parts[3] = {static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                            static_cast<uint8_t>(second)};
  for (int i = 0; i < 3; ++i) {
    formatted[i * 3] = static_cast<char>('0' + parts[i] / 10);
    formatted[i * 3 + 1] = static_cast<char>('0' + parts[i] % 10);
    if (i < 2) formatted[i * 3 + 2] = ':';
  }
  // The size of text never changes: five characters receive only hh:mm, and an empty text stays
  // empty.
  for (size_t i = 0; i < text.size() && i < sizeof formatted; ++i) text[i] = formatted[i];
}

int32_t TimeToSeconds(std::string_view time) {
  // "12:30" has no seconds, which read as 0, and gives 45000.
  return DigitPair(time, 0) * 3600 + DigitPair(time, 3) * 60 + DigitPair(time, 6);
}

std::string SecondsToTime(int32_t seconds) {
  std::string text = "00:00:00";
  int32_t rest = seconds % 3600;
  // 3725 gives 1 hour and a rest of 125, hence 01:02:05. Two digits hold the hours only for 0 to
  // 359999 seconds.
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
  // The tens check still lets 24 to 29 through; with both characters known to be digits, comparing
  // as text orders them like numbers.
  return text.substr(0, 2) <= "23";
}
