/*
 * Packs two colours into an attribute and splits it again; blinking and bright backgrounds share a
 * bit.
 */
#include "screen/attributes.h"

int16_t MakeAttr(int16_t fg, int16_t bg) {
  // Foreground 17 on 1 and foreground 1 on 9 both give 145, which splits into 17 and 1.
  return static_cast<int16_t>(((fg & 16) * 8) | ((bg & 15) * 16) | (fg & 15));
}

void MakeAttr(int16_t fg, int16_t bg, int16_t& attribute) {
  attribute = MakeAttr(fg, bg);
}

void SplitAttr(int16_t attribute, int16_t& fg, int16_t& bg) {
  fg = static_cast<int16_t>((attribute & 15) + ((attribute & 0x80) != 0 ? 16 : 0));
  bg = static_cast<int16_t>((attribute / 16) & 7);
}
