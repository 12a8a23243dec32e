/*
 * Prints text into the cells of screenState at its cursor, in its current colours. PrintText hands
 * each character to PutChar, which leaves a line end pending after the last column; LineEnd moves
 * down, or scrolls at the bottom row.
 */
#include "screen/console.h"

#include <algorithm>

#include "screen/attributes.h"
#include "screen/screen_state.h"

namespace {

uint8_t CurrentAttr() {
  return static_cast<uint8_t>(MakeAttr(screenState.fg, screenState.bg));
}

void ScrollUp() {
  auto& video = screenState.video;
  constexpr int kRowBytes = kScreenColumns * 2;
  // Copying forwards is right for these overlapping ranges, as the target lies before the source.
  std::copy(video.begin() + kRowBytes, video.begin() + kScreenBytes, video.begin());
  auto& marks = screenState.defaultColours;
  // One mark per cell against two video bytes; the marks must move with their rows.
  std::copy(marks.begin() + kScreenColumns, marks.end(), marks.begin());
  for (int i = kScreenBytes - kRowBytes; i < kScreenBytes; i += 2) {
    PokeConsoleCell(i, ' ', CurrentAttr());
  }
  MarkScreenChanged();
}

void LineEnd() {
  screenState.wrapPending = false;
  screenState.cursor.col = 1;
  if (screenState.cursor.row == kScreenRows) {
    ScrollUp();
  } else {
    ++screenState.cursor.row;
  }
  MarkScreenChanged();
}

void PutChar(uint8_t c) {
  // The wrap waits for the next character, so filling the bottom right cell does not scroll, and a
  // full row followed by a line end moves down once, not twice.
  if (screenState.wrapPending) LineEnd();
  int32_t offset = CellOffset(screenState.cursor.row, screenState.cursor.col);
  PokeConsoleCell(offset, c, CurrentAttr());
  if (screenState.cursor.col == kScreenColumns) {
    screenState.wrapPending = true;
  } else {
    ++screenState.cursor.col;
  }
}

}  // namespace

void LocateCursor(int16_t row, int16_t col) {
  screenState.cursor.row = std::clamp<int16_t>(row, 1, kScreenRows);
  screenState.cursor.col = std::clamp<int16_t>(col, 1, kScreenColumns);
  // Placing the cursor cancels a pending wrap, which would otherwise move the next character down
  // a row.
  screenState.wrapPending = false;
  MarkScreenChanged();
}

void SetCursorShown(bool shown) {
  screenState.cursor.shown = shown;
  MarkScreenChanged();
}

void SetConsoleColor(int16_t fg, int16_t bg) {
  screenState.fg = fg;
  screenState.bg = bg;
}

void PrintText(std::string_view text) {
  for (char c : text) {
    if (c == 7) {
      SoundBell();
    } else {
      PutChar(static_cast<uint8_t>(c));
    }
  }
}

void PrintLine(std::string_view text) {
  PrintText(text);
  LineEnd();
}

void ClearConsole() {
  for (int i = 0; i < kScreenBytes; i += 2) PokeConsoleCell(i, ' ', CurrentAttr());
  LocateCursor(1, 1);
}

void UseTerminalDefaultColours(bool on) {
  screenState.useTerminalDefault = on;
}

int16_t CellChar(int16_t row, int16_t col) {
  return PeekVideo(CellOffset(row, col));
}

int16_t CellAttr(int16_t row, int16_t col) {
  // The attribute is the byte after the character.
  return PeekVideo(CellOffset(row, col) + 1);
}

void SoundBell() {
  if (screenState.terminal == nullptr) return;
  // Flushed first, so that what was printed before the bell goes out before it.
  FlushScreen();
  screenState.terminal->Bell();
}
