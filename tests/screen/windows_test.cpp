/*
 * Checks the window routines by what they leave in screenState and by the frames and fake time
 * that the terminal records. The fixture fills the screen with dots in 0x07, so a cell written by
 * mistake shows up; tests with several cases call SetUp again to get that background back. WINDMAN
 * takes the inner area and puts its frame one cell outside, which is why expected rows and columns
 * are one off from its arguments. ShownWindow and ShownGrowSteps turn recorded frames back into
 * rectangles, so that a window's growth can be compared step by step.
 */
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "screen/attributes.h"
#include "screen/console.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "tests/support/screen_fixture.h"

namespace {

class WindowsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (int row = 1; row <= 25; ++row) DirectPrint(std::string(80, '.'), row, 1, 0x07, 0, 0);
  }
};

// The test reads chars by position, 0 to 7. Eight spaces are expected for style numbers without
// frame characters, which still clear the ring around the inside.
struct FrameChars {
  int style;
  std::string chars;  // top left, top edge, top right, left, right, bottom left, bottom edge, right
};

TEST_F(WindowsTest, DrawsEveryFrameStyleAndClearsTheInside) {
  const FrameChars cases[] = {
      {1, "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9"},
      {2, "\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC"},
      {3, "\xD6\xC4\xB7\xBA\xBA\xD3\xC4\xBD"},
      {4, "\xD5\xCD\xB8\xB3\xB3\xD4\xCD\xBE"},
      {5, "\xDC\xDC\xDC\xDD\xDE\xDF\xDF\xDF"},
      {0, "        "},
      {6, "        "},
      {-1, "        "},
  };
  for (const FrameChars& c : cases) {
    SetUp();
    WINDMAN(5, 10, 7, 20, c.style, 14, 0, 0, 0, 14, "", 0, 0);
    const std::string& f = c.chars;
    EXPECT_EQ(TextAt(4, 9, 13), f[0] + std::string(11, f[1]) + f[2]) << c.style;
    for (int row = 5; row <= 7; ++row) {
      EXPECT_EQ(TextAt(row, 9, 13), f[3] + std::string(11, ' ') + f[4]) << c.style;
    }
    EXPECT_EQ(TextAt(8, 9, 13), f[5] + std::string(11, f[6]) + f[7]) << c.style;
    for (int row = 3; row <= 9; ++row) {
      for (int col = 8; col <= 22; ++col) {
        bool inWindow = row >= 4 && row <= 8 && col >= 9 && col <= 21;
        EXPECT_EQ(AttrAt(row, col), inWindow ? 0x0E : 0x07) << c.style << " " << row << "," << col;
        if (!inWindow) {
          EXPECT_EQ(TextAt(row, col, 1), ".");
        }
      }
    }
  }
}

TEST_F(WindowsTest, TheMainScreenFrameLiesOnTheScreenEdges) {
  // Inner rows 2 to 24 and columns 2 to 79 leave exactly the outermost ring of the screen for the
  // frame.
  WINDMAN(2, 2, 24, 79, 2, 14, 1, 0, 0, 14, "", 0, 0);
  EXPECT_EQ(TextAt(1, 1, 80), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(TextAt(25, 1, 80), "\xC8" + std::string(78, '\xCD') + "\xBC");
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(TextAt(row, 1, 80), "\xBA" + std::string(78, ' ') + "\xBA");
  }
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(screenState.video[i * 2 + 1], 0x1E);
}

TEST_F(WindowsTest, ATitleIsCutToTheInnerWidthLessTwoAndTakesItsOwnColour) {
  struct {
    int16_t width;
    std::string title, topLine;
  } cases[] = {
      {11, "Hello", "\xC9[Hello]\xCD\xCD\xCD\xCD\xBB"},
      {6, "Longtitle", "\xC9[Long]\xBB"},
      {2, "X", "\xC9[]\xBB"},
      {1, "X", "\xC9\xCD\xBB"},
      {4, "", "\xC9\xCD\xCD\xCD\xCD\xBB"},
  };
  for (auto& c : cases) {
    SetUp();
    WINDMAN(5, 10, 6, 10 + c.width - 1, 2, 14, 0, 0, 0, 15, c.title, 0, 0);
    EXPECT_EQ(TextAt(4, 9, c.width + 2), c.topLine) << c.title;
    // The brackets take two cells of the inner width: at 6, Longtitle keeps four letters. Width 1
    // has no room for them, and testing for it also keeps c.width - 2 from turning into a huge
    // size_t.
    size_t shown = c.width >= 2 ? std::min<size_t>(c.title.size(), c.width - 2) : 0;
    for (int col = 9; col <= 10 + c.width; ++col) {
      // Corner and bracket take columns 9 and 10, so the title starts at 11; the brackets keep the
      // frame's 0x0E.
      bool titleText = c.width >= 2 && col >= 11 && col < 11 + static_cast<int>(shown);
      EXPECT_EQ(AttrAt(4, col), titleText ? 0x0F : 0x0E) << c.title << " col " << col;
    }
  }
}

TEST_F(WindowsTest, ShadowsByTheirCode) {
  // Inner area 5..7 x 10..20: the lower-left shadow takes columns 7-8 of rows 5-8 and row 9
  // from column 7 to 19; the lower-right one columns 22-23 of rows 5-8 and row 9 from 11 to 23.
  auto lowerLeft = [](int row, int col) {
    return (row >= 5 && row <= 8 && (col == 7 || col == 8)) || (row == 9 && col >= 7 && col <= 19);
  };
  auto lowerRight = [](int row, int col) {
    return (row >= 5 && row <= 8 && (col == 22 || col == 23)) ||
           (row == 9 && col >= 11 && col <= 23);
  };
  auto inWindow = [](int row, int col) { return row >= 4 && row <= 8 && col >= 9 && col <= 21; };
  // A positive code is itself the shadow's attribute, and the shadow falls to the lower left.
  // Negative codes leave the characters alone: -1 blackens them and -2 greys them at the lower
  // left, while -3 and -9 grey them at the lower right.
  struct {
    int16_t shadow;
    int attr;
    bool shade;  // the characters become B0
    bool right;
  } cases[] = {{0x08, 0x08, true, false}, {0x70, 0x70, true, false}, {-1, 0x00, false, false},
               {-2, 0x08, false, false},  {-3, 0x08, false, true},   {-9, 0x08, false, true}};
  for (auto& c : cases) {
    SetUp();
    WINDMAN(5, 10, 7, 20, 1, 14, 0, 0, c.shadow, 14, "", 0, 0);
    for (int row = 3; row <= 11; ++row) {
      for (int col = 5; col <= 25; ++col) {
        if (inWindow(row, col)) continue;
        bool shadowed = c.right ? lowerRight(row, col) : lowerLeft(row, col);
        EXPECT_EQ(AttrAt(row, col), shadowed ? c.attr : 0x07)
            << c.shadow << " at " << row << "," << col;
        EXPECT_EQ(TextAt(row, col, 1), shadowed && c.shade ? "\xB0" : ".")
            << c.shadow << " at " << row << "," << col;
      }
    }
  }
}

struct Rect {
  int top, left, bottom, right;
  bool operator==(const Rect&) const = default;
};

// The inner area of the double-framed window that a frame shows.
std::optional<Rect> ShownWindow(const PresentedFrame& frame) {
  auto at = [&](int row, int col) { return frame.cells[((row - 1) * 80 + col - 1) * 2]; };
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (at(row, col) != 0xC9) continue;
      // From the top left corner the walks go right to 0xBB and down to 0xC8, so the frame must
      // show a complete window of style 2.
      int right = col + 1;
      while (at(row, right) != 0xBB) ++right;
      int bottom = row + 1;
      while (at(bottom, col) != 0xC8) ++bottom;
      return Rect{row + 1, col + 1, bottom - 1, right - 1};
    }
  }
  return std::nullopt;
}

std::vector<Rect> ShownGrowSteps(const std::vector<PresentedFrame>& frames) {
  std::vector<Rect> steps;
  for (const PresentedFrame& frame : frames) {
    std::optional<Rect> rect = ShownWindow(frame);
    // A step stays up for several frames, so only a change of rectangle counts as a new one;
    // frames without a window are passed over.
    if (rect && (steps.empty() || !(steps.back() == *rect))) steps.push_back(*rect);
  }
  return steps;
}

TEST_F(WindowsTest, GrowsFromTheCentreWithStepsInProportionAndClampsAtTheGivenSides) {
  // In the first case the left side goes from 37 to 13 in six moves of 4 while the top goes from
  // 12 to 6 by 1. In the third, 7 - 3 = 4 would pass the given top row 5, so the top stops there.
  struct {
    Rect window;
    std::vector<Rect> steps;
  } cases[] = {
      // 56 wide, 15 high: the columns move by 4, the rows by 1.
      {{6, 13, 20, 68},
       {{12, 37, 14, 44},
        {11, 33, 15, 48},
        {10, 29, 16, 52},
        {9, 25, 17, 56},
        {8, 21, 18, 60},
        {7, 17, 19, 64},
        {6, 13, 20, 68}}},
      // 10 wide, 3 high: the second column step overshoots and is clamped.
      {{10, 20, 12, 29}, {{10, 22, 12, 27}, {10, 20, 12, 29}}},
      // 3 wide, 10 high: rows move by 3.
      {{5, 40, 14, 42}, {{7, 40, 12, 42}, {5, 40, 14, 42}}},
      {{8, 30, 12, 34}, {{9, 31, 11, 33}, {8, 30, 12, 34}}},
  };
  for (auto& c : cases) {
    SetUp();
    terminal.frames.clear();
    // Frames and clock start afresh, so the steps and the time checked below belong to this window
    // alone.
    terminal.now = {};
    const Rect& w = c.window;
    // A long pause per step, so that every step is seen in several frames.
    WINDMAN(w.top, w.left, w.bottom, w.right, 2, 14, 0, 100, 0, 14, "", 0, 0);
    std::vector<Rect> shown = ShownGrowSteps(terminal.frames);
    ASSERT_EQ(shown.size(), c.steps.size()) << w.left;
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_TRUE(shown[i] == c.steps[i])
          << w.left << " step " << i << ": " << shown[i].top << "," << shown[i].left << ","
          << shown[i].bottom << "," << shown[i].right;
    }
    // Each step pauses (100 + 1) x 25 retrace starts.
    EXPECT_NEAR(FakeSeconds(), c.steps.size() * 2525 / 31470.0, 1e-6);
  }
}

TEST_F(WindowsTest, GrowPausesAsRetracePauseSaysAndNegativeGrowDoesNotPause) {
  // A grow of 1 pauses (1 + 1) x 25 = 50 retrace starts in each of the seven steps, about 11 ms in
  // all. That is shorter than a sixtieth of a second, so only the final frame is examined.
  WINDMAN(6, 13, 20, 68, 2, 14, 0, 1, 0, 14, "", 0, 0);
  EXPECT_NEAR(FakeSeconds(), 7 * 50 / 31470.0, 1e-6);
  ASSERT_FALSE(terminal.frames.empty());
  EXPECT_TRUE(ShownWindow(terminal.frames.back()) == (Rect{6, 13, 20, 68}));

  SetUp();
  WINDMAN(6, 13, 20, 68, 2, 14, 0, 0, 0, 14, "", 0, 0);
  // The picture drawn without growing is the reference: a negative grow must end on the same bytes
  // with no time passed.
  auto drawnOnce = screenState.video;
  SetUp();
  terminal.now = {};
  WINDMAN(6, 13, 20, 68, 2, 14, 0, -1, 0, 14, "", 0, 0);
  EXPECT_EQ(FakeSeconds(), 0.0);
  EXPECT_EQ(screenState.video, drawnOnce);
}

TEST_F(WindowsTest, ClrareaBlanksTheRectangleCellByCellInRandomOrder) {
  for (int row = 1; row <= 25; ++row) DirectPrint(std::string(80, 'x'), row, 1, 0x1E, 0, 0);
  terminal.frames.clear();
  CLRAREA(9, 19, 15, 62, MakeAttr(7, 1), 0);
  for (int row = 8; row <= 16; ++row) {
    for (int col = 18; col <= 63; ++col) {
      bool inside = row >= 9 && row <= 15 && col >= 19 && col <= 62;
      EXPECT_EQ(TextAt(row, col, 1), inside ? " " : "x") << row << "," << col;
      EXPECT_EQ(AttrAt(row, col), inside ? 0x17 : 0x1E) << row << "," << col;
    }
  }
  // 308 cells, each followed by 50 retrace starts: about half a second.
  EXPECT_NEAR(FakeSeconds(), 308 * 50 / 31470.0, 1e-6);

  std::vector<std::set<int>> cleared;
  for (const PresentedFrame& frame : terminal.frames) {
    std::set<int>& cells = cleared.emplace_back();
    for (int i = 0; i < 2000; ++i) {
      if (frame.cells[i * 2] == ' ') cells.insert(i);
    }
  }
  // 308 x 50 retrace starts last about 0.49 s, or some 29 frames at sixty a second.
  ASSERT_GE(cleared.size(), 25u);
  for (size_t i = 1; i < cleared.size(); ++i) {
    // A cleared cell must stay cleared, so a frame's set contains the one before it; std::includes
    // needs sorted input, which std::set gives.
    EXPECT_TRUE(std::includes(cleared[i].begin(), cleared[i].end(), cleared[i - 1].begin(),
                              cleared[i - 1].end()));
  }
  EXPECT_EQ(cleared.back().size(), 308u);
  // Halfway, the cleared cells are not simply the first ones of the rectangle in row order.
  const std::set<int>& half = cleared[cleared.size() / 2];
  EXPECT_GT(half.size(), 100u);
  EXPECT_LT(half.size(), 208u);
  // This set grows to the size of half, so a difference between the two can come only from which
  // cells were cleared.
  std::set<int> rowOrderPrefix;
  for (int row = 9; row <= 15 && rowOrderPrefix.size() < half.size(); ++row) {
    for (int col = 19; col <= 62 && rowOrderPrefix.size() < half.size(); ++col) {
      rowOrderPrefix.insert((row - 1) * 80 + col - 1);
    }
  }
  EXPECT_NE(half, rowOrderPrefix);
}

TEST_F(WindowsTest, GetcolorLeavesTheCornerCellAndTheCursorAlone) {
  // 7 on 9 comes back as 23 on 1: the background gives up 8 and the foreground gains 16, which
  // stands for blink. 28 on 1 already has that form and stays as it is.
  struct {
    int16_t fg, bg, wantFg, wantBg;
  } cases[] = {{14, 1, 14, 1}, {7, 9, 23, 1}, {28, 1, 28, 1}, {15, 0, 15, 0}};
  for (auto& c : cases) {
    SetUp();
    // A distinctive corner cell makes any trace left there show in the comparison with before.
    DirectPrint("Q", 1, 1, 0x4E, 0, 0);
    LocateCursor(10, 20);
    SetCursorShown(false);
    SetConsoleColor(c.fg, c.bg);
    auto before = screenState.video;
    int16_t fg = -1, bg = -1;
    GETCOLOR(fg, bg);
    EXPECT_EQ(fg, c.wantFg);
    EXPECT_EQ(bg, c.wantBg);
    EXPECT_EQ(screenState.fg, c.wantFg);
    EXPECT_EQ(screenState.bg, c.wantBg);
    EXPECT_EQ(screenState.video, before);
    EXPECT_EQ(screenState.cursor.row, 10);
    EXPECT_EQ(screenState.cursor.col, 20);
    EXPECT_FALSE(screenState.cursor.shown);
  }
}

TEST_F(WindowsTest, SetcolorAdoptsTheCornerColoursWithoutBlink) {
  // 0x9F splits into 15 from the low four bits and 1 from bits 4 to 6; bit 7, blink, is dropped.
  // 0xFC gives 12 and 7 in the same way.
  struct {
    int attribute;
    int16_t fg, bg;
  } cases[] = {{0x9F, 15, 1}, {0x07, 7, 0}, {0x1E, 14, 1}, {0xFC, 12, 7}};
  for (auto& c : cases) {
    SetUp();
    DirectPrint(" ", 1, 1, static_cast<int16_t>(c.attribute), 0, 0);
    int16_t fg = -1, bg = -1;
    SETCOLOR(fg, bg);
    EXPECT_EQ(fg, c.fg);
    EXPECT_EQ(bg, c.bg);
    EXPECT_EQ(screenState.fg, c.fg);
    EXPECT_EQ(screenState.bg, c.bg);
  }
}

TEST_F(WindowsTest, PrintAtPrintsInItsColoursAndRestoresTheConsoleColour) {
  SetConsoleColor(14, 0);
  // Foreground 1 on background 7 makes 0x71, unlike the 14 on 0 that must be back afterwards.
  PrintAt("Job entry", 7, 31, 1, 7);
  EXPECT_EQ(TextAt(7, 31, 9), "Job entry");
  EXPECT_EQ(AttrAt(7, 31), 0x71);
  EXPECT_EQ(AttrAt(7, 39), 0x71);
  EXPECT_EQ(AttrAt(7, 40), 0x07);
  // The text ends in column 39, yet the cursor stands at the start of the next row, as after a
  // line end.
  EXPECT_EQ(screenState.cursor.row, 8);
  EXPECT_EQ(screenState.cursor.col, 1);
  EXPECT_FALSE(screenState.cursor.shown);
  EXPECT_EQ(screenState.fg, 14);
  EXPECT_EQ(screenState.bg, 0);
}

}  // namespace
