/*
 * Draws framed windows by building each row as a string of CP437 characters for DirectPrint,
 * clears areas in random order, and carries colours between cell attributes and the console.
 * WINDMAN packs the appearance into a WindowLook and calls DrawWindow once, or once per growth
 * step; DrawWindow ends with DrawShadow, which stays outside the frame. PrintAt goes through the
 * console instead and relies on GETCOLOR for the colour it restores.
 */
#include "screen/windows.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "screen/attributes.h"
#include "screen/console.h"
#include "screen/pacing.h"
#include "screen/screen_state.h"
#include "screen/video.h"
#include "util/timer_random.h"

namespace {

// Frame characters by style 1-5.
constexpr char kTopLeft[] = "\xDA\xC9\xD6\xD5\xDC";
constexpr char kTopRight[] = "\xBF\xBB\xB7\xB8\xDC";
constexpr char kLeftSide[] = "\xB3\xBA\xBA\xB3\xDD";
constexpr char kRightSide[] = "\xB3\xBA\xBA\xB3\xDE";
constexpr char kBottomLeft[] = "\xC0\xC8\xD3\xD4\xDF";
constexpr char kBottomRight[] = "\xD9\xBC\xBD\xBE\xDF";

constexpr char kShade = '\xB0';

struct WindowLook {
  int16_t frameStyle;
  int16_t frameAttr;
  int16_t titleAttr;
  std::string_view title;
  int16_t shadow;
  int16_t page;
  int16_t fast;
};

void DrawShadow(int16_t top, int16_t left, int16_t bottom, int16_t right, const WindowLook& look) {
  int16_t shadow = look.shadow;
  if (shadow > 0) {
    for (int16_t r = top; r <= bottom + 1; ++r) {
      DirectPrint(std::string(2, kShade), r, left - 3, shadow, look.page, look.fast);
    }
    DirectPrint(std::string(std::max(0, right - left + 3), kShade), bottom + 2, left - 3, shadow,
                look.page, look.fast);
  } else if (shadow == -1 || shadow == -2) {
    int16_t attr = shadow == -1 ? 0 : 8;
    SetRectAttr(top, left - 3, bottom + 1, left - 2, attr, look.page, look.fast);
    SetRectAttr(bottom + 2, left - 3, bottom + 2, right - 1, attr, look.page, look.fast);
  } else if (shadow <= -3) {
    SetRectAttr(top, right + 2, bottom + 1, right + 3, 8, look.page, look.fast);
    SetRectAttr(bottom + 2, left + 1, bottom + 2, right + 3, 8, look.page, look.fast);
  }
}

void DrawWindow(int16_t top, int16_t left, int16_t bottom, int16_t right, const WindowLook& look) {
  // A rectangle turned inside out draws a bare frame rather than failing.
  size_t n = static_cast<size_t>(std::max(0, right - left + 1));
  // These blanks stay for a style outside 1..5, so the index i below never leaves the
  // five-character tables.
  std::string topLine(n + 2, ' ');
  std::string middleLine(n + 2, ' ');
  std::string bottomLine(n + 2, ' ');
  int style = look.frameStyle;
  if (style >= 1 && style <= 5) {
    int i = style - 1;
    char topEdge = style == 5 ? '\xDC' : (style % 2 == 1 ? '\xC4' : '\xCD');
    char bottomEdge = style == 5 ? '\xDF' : topEdge;
    topLine = kTopLeft[i] + std::string(n, topEdge) + kTopRight[i];
    middleLine = kLeftSide[i] + std::string(n, ' ') + kRightSide[i];
    bottomLine = kBottomLeft[i] + std::string(n, bottomEdge) + kBottomRight[i];
  }
  // n is unsigned, so n - 2 would wrap for a narrower window; at n = 10 the title keeps 8
  // characters and the brackets take the other two.
  bool titled = !look.title.empty() && n >= 2;
  std::string_view cut = titled ? look.title.substr(0, n - 2) : std::string_view();
  if (titled) topLine.replace(1, cut.size() + 2, "[" + std::string(cut) + "]");
  DirectPrint(topLine, top - 1, left - 1, look.frameAttr, look.page, look.fast);
  if (titled) DirectPrint(cut, top - 1, left + 1, look.titleAttr, look.page, look.fast);
  // Each row is printed whole, so the inner area is blanked too, wiping the smaller frame of the
  // previous growth step.
  for (int16_t r = top; r <= bottom; ++r) {
    DirectPrint(middleLine, r, left - 1, look.frameAttr, look.page, look.fast);
  }
  DirectPrint(bottomLine, bottom + 1, left - 1, look.frameAttr, look.page, look.fast);
  DrawShadow(top, left, bottom, right, look);
}

}  // namespace

void WINDMAN(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t frameStyle,
             int16_t fg, int16_t bg, int16_t grow, int16_t shadow, int16_t titleFg,
             std::string_view title, int16_t page, int16_t fast) {
  WindowLook look = {frameStyle, MakeAttr(fg, bg), MakeAttr(titleFg, bg), title, shadow, page,
                     fast};
  int16_t w = right - left + 1;
  int16_t h = bottom - top + 1;
  // The animation divides by the inner width and height; without area there is nothing to grow.
  if (grow == 0 || w < 1 || h < 1) {
    DrawWindow(top, left, bottom, right, look);
    return;
  }
  // For rows 5..9 and columns 10..29 both row edges start at 7, the left edge at 20 and the right
  // at 19, crossed by one because the width is even. colStep is (20 + 2) / 5 = 4, so the steps
  // show columns 16..23, 12..27 and, clamped, 10..29.
  int16_t curTop = top + h / 2;
  int16_t curLeft = left + w / 2;
  int16_t curBottom = bottom - h / 2;
  int16_t curRight = right - w / 2;
  int16_t rowStep = 1;
  int16_t colStep = 1;
  if (w < h) {
    rowStep = std::max(1, (h + w / 2) / w);
  } else {
    colStep = std::max(1, (w + h / 2) / h);
  }
  do {
    // Clamping makes each edge land exactly on its target and stay there, which the loop's end
    // test needs.
    curTop = std::max<int16_t>(top, curTop - rowStep);
    curLeft = std::max<int16_t>(left, curLeft - colStep);
    curBottom = std::min<int16_t>(bottom, curBottom + rowStep);
    curRight = std::min<int16_t>(right, curRight + colStep);
    DrawWindow(curTop, curLeft, curBottom, curRight, look);
    if (grow > 0) PaceRetracePause(grow);
  } while (curTop != top || curLeft != left || curBottom != bottom || curRight != right);
  FinishPacing();
}

void CLRAREA(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute,
             int16_t fast) {
  int16_t mode, columns, page, n;
  VideoMode(mode, columns, page);
  RectCells(top, left, bottom, right, n);
  std::vector<std::pair<int16_t, int16_t>> cells;
  for (int16_t r = top; r <= bottom; ++r) {
    for (int16_t c = left; c <= right; ++c) cells.emplace_back(r, c);
  }
  // The list is the count for any rectangle that RectCells measures rightly.
  n = static_cast<int16_t>(cells.size());
  // Swapping within the list keeps each cell in it exactly once; an empty list skips the loop, so
  // TimerRandom is not called with 0.
  for (int16_t i = 0; i < n; ++i) std::swap(cells[i], cells[TimerRandom(n)]);
  for (auto [row, col] : cells) {
    DirectPrint(" ", row, col, attribute, page, fast);
    PaceRetracePause(1);
  }
  FinishPacing();
}

void GETCOLOR(int16_t& fg, int16_t& bg) {
  // The console knows its colour; the round trip through an attribute is what reading it back
  // from a printed cell would give, without touching that cell.
  SplitAttr(MakeAttr(screenState.fg, screenState.bg), fg, bg);
  SetConsoleColor(fg, bg);
}

void SETCOLOR(int16_t& fg, int16_t& bg) {
  int16_t attribute = CellAttr(1, 1);
  fg = attribute % 16;
  // The mask drops the blink bit: attribute 0x9E gives fg 14 and bg 1, not 9.
  bg = (attribute & 0x70) / 16;
  SetConsoleColor(fg, bg);
}

void PrintAt(std::string_view text, int16_t row, int16_t col, int16_t fg, int16_t bg) {
  int16_t oldFg, oldBg;
  // Must come before the new colour is set, or the caller's pair would be lost.
  GETCOLOR(oldFg, oldBg);
  SetConsoleColor(fg, bg);
  LocateCursor(row, col);
  SetCursorShown(false);
  PrintLine(text);
  SetConsoleColor(oldFg, oldBg);
}
