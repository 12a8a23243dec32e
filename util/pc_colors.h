#pragma once
// The PC text palette: the colours that the screens use, by their numbers, and their ANSI order.
#include <cstdint>

inline constexpr int16_t kBlack = 0;
inline constexpr int16_t kBlue = 1;
inline constexpr int16_t kLightGrey = 7;
inline constexpr int16_t kLightCyan = 11;
inline constexpr int16_t kYellow = 14;
inline constexpr int16_t kWhite = 15;
// 16 added to a foreground makes it blink.
inline constexpr int16_t kBlinking = 16;
inline constexpr int16_t kBlinkingRed = kBlinking + 4;
inline constexpr int16_t kBlinkingLightRed = kBlinking + 12;

// PC text colours count blue as 1 and red as 4; ANSI terminals the other way round.
inline constexpr int AnsiColorOfPc(int pcColor) {
  return (pcColor & 0b1010) | ((pcColor & 1) << 2) | ((pcColor & 4) >> 2);
}
