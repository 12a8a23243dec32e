/*
 * Checks the routines that work on screen memory directly, where a cell is a character byte
 * followed by an attribute byte and rows and columns count from 1. The tests that draw put down a
 * known background, call one routine and read screenState back, often just outside the target to
 * catch overruns. For WipeScreen they also read the terminal's frames and fake clock, since the
 * order and pace of the effect show only there.
 */
#include <algorithm>
#include <vector>

#include "screen/console.h"
#include "screen/video.h"
#include "tests/support/screen_fixture.h"

namespace {

using VideoTest = ScreenTest;

TEST_F(VideoTest, DirectPrintOfAnEmptyTextChangesNothing) {
  auto before = screenState.video;
  DirectPrint("", 3, 3, 0x1E, 0, 0);
  EXPECT_EQ(screenState.video, before);
}

TEST_F(VideoTest, DirectPrintRunsIntoTheNextRowAndLeavesTheConsoleAlone) {
  LocateCursor(7, 9);
  SetConsoleColor(15, 1);
  // Columns 75 to 80 take the first six digits; the other four go on in columns 1 to 4 of row 6.
  DirectPrint("0123456789", 5, 75, 0x4E, 0, 0);
  EXPECT_EQ(TextAt(5, 75, 6), "012345");
  EXPECT_EQ(TextAt(6, 1, 5), "6789 ");
  EXPECT_EQ(AttrAt(5, 75), 0x4E);
  EXPECT_EQ(AttrAt(6, 4), 0x4E);
  EXPECT_EQ(AttrAt(6, 5), 0x07);
  EXPECT_EQ(screenState.cursor.row, 7);
  EXPECT_EQ(screenState.cursor.col, 9);
  EXPECT_EQ(screenState.fg, 15);
  EXPECT_EQ(screenState.bg, 1);
}

TEST_F(VideoTest, DirectPrintToAnotherPageLeavesTheShownPage) {
  auto before = screenState.video;
  DirectPrint("AB", 1, 1, 0x1E, 1, 0);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + kScreenBytes, screenState.video.begin()));
  // Page 1 starts at byte 4096, not right after the 4,000 bytes that 2,000 cells fill: A and its
  // attribute take 4096 and 4097, B and its own 4098 and 4099.
  EXPECT_EQ(screenState.video[4096], 'A');
  EXPECT_EQ(screenState.video[4099], 0x1E);
}

TEST_F(VideoTest, SetRectAttrKeepsTheCharacters) {
  DirectPrint("abcdef", 4, 10, 0x07, 0, 0);
  SetRectAttr(3, 11, 5, 13, 0x70, 0, 0);
  EXPECT_EQ(TextAt(4, 10, 6), "abcdef");
  for (int row = 2; row <= 6; ++row) {
    for (int col = 9; col <= 15; ++col) {
      bool inside = row >= 3 && row <= 5 && col >= 11 && col <= 13;
      EXPECT_EQ(AttrAt(row, col), inside ? 0x70 : 0x07) << row << "," << col;
    }
  }
}

TEST(RectCells, CountsRowsTimesColumns) {
  // Both ends count: rows 9 to 15 and columns 19 to 62 make 7 x 44 = 308.
  struct {
    int16_t top, left, bottom, right, count;
  } cases[] = {{9, 19, 15, 62, 308}, {1, 1, 25, 80, 2000}, {5, 5, 5, 5, 1}, {2, 2, 3, 9, 16}};
  for (auto& c : cases) {
    int16_t count = -1;
    RectCells(c.top, c.left, c.bottom, c.right, count);
    EXPECT_EQ(count, c.count);
  }
}

TEST(VideoMode, ReportsEightyColumnColourTextOnPageZero) {
  int16_t mode = -1, columns = -1, page = -1;
  VideoMode(mode, columns, page);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(page, 0);
}

TEST_F(VideoTest, ClearSpanBlanksTheCursorRowInTheAttributeUnderTheCursor) {
  for (int row = 19; row <= 21; ++row) DirectPrint(std::string(80, 'x'), row, 1, 0x07, 0, 0);
  // This cell, under the cursor and inside the span, holds the only 0x0E on the screen, so the
  // attribute found at columns 13 and 68 must come from here.
  DirectPrint("y", 20, 14, 0x0E, 0, 0);
  LocateCursor(20, 14);
  ClearSpan(13, 68);
  EXPECT_EQ(TextAt(20, 1, 80), std::string(12, 'x') + std::string(56, ' ') + std::string(12, 'x'));
  EXPECT_EQ(AttrAt(20, 13), 0x0E);
  EXPECT_EQ(AttrAt(20, 68), 0x0E);
  EXPECT_EQ(AttrAt(20, 69), 0x07);
  EXPECT_EQ(TextAt(19, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(TextAt(21, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(screenState.cursor.row, 20);
  EXPECT_EQ(screenState.cursor.col, 14);
}

// Cells of page 0 (0-1999) that a frame shows blank in the attribute.
std::vector<int> WipedCells(const PresentedFrame& frame, int attribute) {
  std::vector<int> cells;
  for (int i = 0; i < 2000; ++i) {
    if (frame.cells[i * 2] == ' ' && frame.cells[i * 2 + 1] == attribute) cells.push_back(i);
  }
  return cells;
}

TEST_F(VideoTest, WipeScreenDissolvesInEightPassesAtFourRetracesPerCell) {
  // The background is neither blank nor in 0x07, so WipedCells finds just the cells that the wipe
  // has reached.
  for (int row = 1; row <= 25; ++row) DirectPrint(std::string(80, '\xB1'), row, 1, 0x1E, 0, 0);
  LocateCursor(2, 1);
  WipeScreen(0x07);

  EXPECT_EQ(TextAt(1, 1, 2000), std::string(2000, ' '));
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(screenState.video[i * 2 + 1], 0x07) << i;
  EXPECT_EQ(screenState.cursor.row, 2);
  EXPECT_EQ(screenState.cursor.col, 1);
  // 8,000 retrace starts at 31470 a second.
  EXPECT_NEAR(FakeSeconds(), 8000 / 31470.0, 1e-6);

  // At most one frame per sixtieth of a second, and one more for the end.
  ASSERT_GE(terminal.frames.size(), 13u);
  ASSERT_LE(terminal.frames.size(), 17u);
  // The last frame is left out, as the one that closes the effect may follow sooner.
  for (size_t i = 1; i + 1 < terminal.frames.size(); ++i) {
    EXPECT_GT(terminal.frames[i].time - terminal.frames[i - 1].time, std::chrono::milliseconds(16));
  }
  EXPECT_EQ(WipedCells(terminal.frames.back(), 0x07).size(), 2000u);

  // The first frame, a sixtieth of a second in, shows the start of the first pass only:
  // every eighth cell from cell 4 on, about 131 of them.
  std::vector<int> first = WipedCells(terminal.frames.front(), 0x07);
  // One sixtieth of a second holds about 524 retrace starts, which at four per cell makes 131
  // cells.
  ASSERT_GE(first.size(), 125u);
  ASSERT_LE(first.size(), 137u);
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], 4 + 8 * static_cast<int>(i));
  // Some 0.12 s in, passes 4, 3 and 5 are done and the fourth (cells 2, 10, ...) is under way.
  const PresentedFrame* middle = &terminal.frames.front();
  for (const PresentedFrame& frame : terminal.frames) {
    if (frame.time.time_since_epoch() <= std::chrono::milliseconds(120)) middle = &frame;
  }
  // 0.12 s is about 3,776 retrace starts or 944 cells: three full passes of 2000 / 8 = 250 cells
  // and some 194 of the fourth.
  std::vector<int> done = WipedCells(*middle, 0x07);
  ASSERT_GT(done.size(), 850u);
  ASSERT_LT(done.size(), 990u);
  auto inPass = [&](int start) {
    return std::count_if(done.begin(), done.end(), [&](int cell) { return cell % 8 == start; });
  };
  EXPECT_EQ(inPass(4) + inPass(3) + inPass(5), 750);
  EXPECT_EQ(inPass(2), static_cast<long>(done.size()) - 750);
}

TEST_F(VideoTest, ALateFrameCatchesUpInsteadOfSlowingTheWipe) {
  // The wipe itself lasts about 0.254 s, so the limit below leaves room for one late sleep but not
  // for two.
  terminal.sleepOvershoot = std::chrono::milliseconds(40);
  WipeScreen(0x07);
  // Each sleep ends 40 ms late; only the last one adds to the length of the effect.
  EXPECT_LT(FakeSeconds(), 8000 / 31470.0 + 0.045);
  EXPECT_LE(terminal.frames.size(), 30u);
}

}  // namespace
