/*
 * Checks with worked values that a foreground and background pack into one attribute byte, and
 * that the byte splits back.
 */
#include <gtest/gtest.h>

#include "screen/attributes.h"

namespace {

struct AttrCase {
  int16_t fg, bg, attribute;
};

// Foreground 16 and up sets bit 7: 28 on 1 is 0x0C + 0x10 + 0x80 = 0x9C. Background 9 reaches that
// bit too, giving 0x97.
TEST(MakeAttr, CombinesForegroundBackgroundAndBlink) {
  const AttrCase cases[] = {
      {14, 1, 0x1E}, {16 + 7, 0, 0x87}, {7, 9, 0x97},  {31, 7, 0xFF},
      {0, 0, 0x00},  {16, 0, 0x80},     {28, 1, 0x9C}, {15, 15, 0xFF},
  };
  for (const AttrCase& c : cases) {
    EXPECT_EQ(MakeAttr(c.fg, c.bg), c.attribute) << c.fg << " on " << c.bg;
    int16_t stored = -1;
    MakeAttr(c.fg, c.bg, stored);
    EXPECT_EQ(stored, c.attribute) << c.fg << " on " << c.bg;
  }
}

TEST(SplitAttr, GivesBlinkAsForegroundAbove15) {
  const AttrCase cases[] = {
      {31, 1, 0x9F}, {14, 1, 0x1E}, {0, 7, 0x70}, {31, 7, 0xFF}, {16, 0, 0x80}, {7, 0, 0x07},
  };
  for (const AttrCase& c : cases) {
    int16_t fg = -1, bg = -1;
    SplitAttr(c.attribute, fg, bg);
    EXPECT_EQ(fg, c.fg) << std::hex << c.attribute;
    EXPECT_EQ(bg, c.bg) << std::hex << c.attribute;
  }
}

}  // namespace
