/*
 * Draws the launcher's windows, prompts, key lines and messages and reads the answers to its
 * questions. Most functions print from the cursor in the current colour, so they set both first,
 * and several leave a fixed colour behind for whatever is printed next. Key lines and the Y/N
 * question share one routine that switches between two colours from part to part.
 */
#include "launcher/dialogs.h"

#include <cstdio>

#include "screen/console.h"
#include "screen/edit_field.h"
#include "screen/keys.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "shared/failure_message.h"

namespace {

constexpr int16_t kDoubleFrame = 2;
constexpr int16_t kBlankFrame = 0;

void PrintIn(std::string_view text, int16_t fg) {
  SetConsoleColor(fg, kBlack);
  PrintText(text);
}

// From the cursor: the parts alternately in white and yellow, on black.
void PrintKeyParts(std::initializer_list<std::string_view> parts) {
  bool key = true;
  for (std::string_view part : parts) {
    // An empty part prints nothing but still switches the colour: {"", "Sort", "F2"} gives "Sort"
    // in yellow and "F2" in white.
    if (!part.empty()) PrintIn(part, key ? kWhite : kYellow);
    key = !key;
  }
}

// Right-aligned in three columns.
std::string Number3(int16_t n) {
  char text[8];
  // Three is the least width: a number of four digits takes four columns and pushes the text after
  // it to the right.
  std::snprintf(text, sizeof text, "%3d", n);
  return text;
}

}  // namespace

void OpenWindow(const WindowRect& area) {
  WINDMAN(area.top, area.left, area.bottom, area.right, kDoubleFrame, kYellow, kBlack, 0, 0,
          kYellow, "", 0, 0);
}

void CloseWindow(const WindowRect& area, int16_t fg, int16_t bg) {
  WINDMAN(area.top, area.left, area.bottom, area.right, kBlankFrame, fg, bg, 0, 0, fg, "", 0, 0);
}

void ShowPrompt(int16_t row, int16_t col, int16_t left, int16_t right, std::string_view prompt) {
  SetConsoleColor(kWhite, kBlack);
  LocateCursor(row, col);
  // ClearSpan is given no row, so the cursor must be on the prompt's row first.
  ClearSpan(left, right);
  PrintText(prompt);
}

bool InputField(int16_t row, int16_t col, int16_t width, std::string& text, bool masked) {
  SetConsoleColor(kWhite, kBlue);
  LocateCursor(row, col);
  std::string shown = masked ? std::string(text.size(), '#') : text;
  // The added blanks paint the whole field blue and cover what stood there before.
  if (static_cast<int16_t>(shown.size()) < width) shown.resize(width, ' ');
  PrintText(shown);
  std::string result;
  EditField(row, col, width, text, masked ? 1 : 0, result);
  SetConsoleColor(kWhite, kBlack);
  return result != "esc";
}

void PrintKeyLine(int16_t row, int16_t col, std::initializer_list<std::string_view> parts) {
  LocateCursor(row, col);
  SetCursorShown(false);
  PrintKeyParts(parts);
}

void PrintEntryStatus(int16_t row, int16_t col, std::string_view words, int16_t entry,
                      int16_t count) {
  LocateCursor(row, col);
  SetCursorShown(false);
  PrintIn(words, kYellow);
  PrintIn(Number3(entry), kLightCyan);
  PrintIn(" of ", kYellow);
  PrintIn(Number3(count), kLightCyan);
  SetConsoleColor(kLightGrey, kBlack);
}

void PrintYesNo(std::string_view before, std::string_view after) {
  // The empty first part makes before yellow, which puts "Y" and "N" on the white turns.
  PrintKeyParts({"", before, "Y", "/", "N", after});
}

bool AnswerYes() {
  for (;;) {
    std::string key = WaitKeyUpper();
    if (key == "Y") return true;
    if (key == "N") return false;
  }
}

bool ConfirmDelete(int16_t blankCol, int16_t blankWidth) {
  // The question takes 20 columns, 32 to 51, so the blanked span should cover what stood there.
  PrintAt(std::string(blankWidth, ' '), 20, blankCol, kYellow, kBlack);
  LocateCursor(20, 32);
  SetCursorShown(false);
  PrintYesNo("Are you sure (", ") ?");
  SetConsoleColor(kLightGrey, kBlack);
  return AnswerYes();
}

void ShowRowMessage(std::string_view message) {
  PrintAt(message, 23, 20, kBlinkingLightRed, kBlue);
}

void ShowCauseLine(const CauseLine& place, std::string_view cause) {
  // Both end columns count: 5 to 76 gives 72 columns.
  auto width = static_cast<size_t>(place.right - place.left + 1);
  std::string line = CutAtStart(cause, width);
  line.resize(width, ' ');
  PrintAt(line, place.row, place.left, kWhite, kBlue);
}
