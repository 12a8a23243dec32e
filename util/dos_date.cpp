#include "util/dos_date.h"

namespace {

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
