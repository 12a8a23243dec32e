#include "launcher/dialogs.h"

#include "screen/console.h"
#include "screen/edit_field.h"
#include "screen/keys.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace {

constexpr int16_t kDoubleFrame = 2;
constexpr int16_t kBlankFrame = 0;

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
  ClearSpan(left, right);
  PrintText(prompt);
}

bool InputField(int16_t row, int16_t col, int16_t width, std::string& text, bool masked) {
  SetConsoleColor(kWhite, kBlue);
  LocateCursor(row, col);
  std::string shown = masked ? std::string(text.size(), '#') : text;
  if (static_cast<int16_t>(shown.size()) < width) shown.resize(width, ' ');
  PrintText(shown);
  std::string result;
  EditField(row, col, width, text, masked ? 1 : 0, result);
  SetConsoleColor(kWhite, kBlack);
  return result != "esc";
}

void PrintYesNo(std::string_view before, std::string_view after) {
  SetConsoleColor(kYellow, kBlack);
  PrintText(before);
  SetConsoleColor(kWhite, kBlack);
  PrintText("Y");
  SetConsoleColor(kYellow, kBlack);
  PrintText("/");
  SetConsoleColor(kWhite, kBlack);
  PrintText("N");
  SetConsoleColor(kYellow, kBlack);
  PrintText(after);
}

bool AnswerYes() {
  for (;;) {
    std::string key = WaitKeyUpper();
    if (key == "Y") return true;
    if (key == "N") return false;
  }
}

bool ConfirmDelete(int16_t blankCol, int16_t blankWidth) {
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
