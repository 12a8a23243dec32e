#pragma once
// Dates as the directory listing reads them ("mm-dd-yyyy") and as DOS packs them.
#include <cstdint>
#include <string_view>

struct DateParts {
  int16_t month;
  int16_t day;
  int16_t year;
};
DateParts ParseDate(std::string_view text);
uint16_t PackDosDate(int16_t month, int16_t day, int16_t year);
