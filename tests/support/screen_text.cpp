/*
 * Reads the screen's video memory, where each cell is two bytes: the character, then its
 * attribute.
 */
#include "tests/support/screen_text.h"

#include "screen/screen_state.h"

std::string TextAt(int row, int col, int len) {
  std::string text;
  for (int i = 0; i < len; ++i)
    text += static_cast<char>(screenState.video[CellOffset(row, col) + i * 2]);
  return text;
}

int AttrAt(int row, int col) {
  return screenState.video[CellOffset(row, col) + 1];
}
