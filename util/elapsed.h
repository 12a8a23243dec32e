#pragma once
// Time arithmetic of a booking.
#include <cstdint>
#include <string>
#include <string_view>

// The "hh:mm:ss" time from start to end, both "hh:mm:ss"; an end before the start lies on the
// next day, so a session is counted modulo 24 hours.
std::string ELAPSED(std::string_view start, std::string_view end);
// Seconds carry into minutes and minutes into hours, rounding down.
void CarryTime(int32_t& hours, int32_t& minutes, int32_t& seconds);
// Decimal text without a leading blank; -32768 gives -32768.
std::string IntToStr(int16_t n);
