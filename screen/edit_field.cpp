/*
 * Edits text at its end only, one ReadKey at a time. cursorCol moves in step with the text,
 * staying at col plus its length, so echo and erase land on the right cell.
 */
#include "screen/edit_field.h"

#include "screen/console.h"
#include "screen/keys.h"

void EditField(int16_t row, int16_t col, int16_t maxlen, std::string& text, int16_t mask,
               std::string& result) {
  result.clear();
  int16_t cursorCol = static_cast<int16_t>(col + text.size());
  LocateCursor(row, cursorCol);
  SetCursorShown(true);
  for (;;) {
    std::string key = ReadKey();
    if (key.empty()) continue;
    if (key == KeyEnter) return;
    if (key == KeyBackspace) {
      // At col the text is empty, so this check also keeps pop_back off an empty string.
      if (cursorCol == col) continue;
      --cursorCol;
      LocateCursor(row, cursorCol);
      PrintText(" ");
      LocateCursor(row, cursorCol);
      text.pop_back();
      continue;
    }
    if (key == KeyEsc) {
      result = "esc";
      return;
    }
    unsigned char code = static_cast<unsigned char>(key[0]);
    if (code < 32 || code > 127) continue;
    if (static_cast<int16_t>(text.size()) >= maxlen) continue;
    LocateCursor(row, cursorCol);
    PrintText(mask != 0 ? "#" : key.substr(0, 1));
    text += key[0];
    ++cursorCol;
  }
}
