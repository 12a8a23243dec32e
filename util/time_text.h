#pragma once
// Time texts "hh:mm:ss" and the seconds they stand for.
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t kSecondsPerDay = 86400;

// Writes "hh:mm:ss" into text in place, stopping when text is full.
void FormatTime(int16_t hour, int16_t minute, int16_t second, std::string& text);
int32_t TimeToSeconds(std::string_view time);
std::string SecondsToTime(int32_t seconds);
// Whether text is a time of day "hh:mm:ss", 00:00:00 to 23:59:59.
bool IsClockTime(std::string_view text);
