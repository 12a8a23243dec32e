#pragma once
// PC text colours count blue as 1 and red as 4; ANSI terminals the other way round.
inline constexpr int AnsiColorOfPc(int pcColor) {
  return (pcColor & 0b1010) | ((pcColor & 1) << 2) | ((pcColor & 4) >> 2);
}
