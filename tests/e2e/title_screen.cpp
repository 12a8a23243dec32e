/*
 * Paints the title screen in order: colours and clearing, the frame, then text over its top edge,
 * padded so that \xC6 lands on column 78.
 */
#include "title_screen.h"

#include <string>

#include "screen/console.h"
#include "screen/windows.h"

void ShowDemoTitleScreen() {
  SetConsoleColor(14, 1);
  ClearConsole();
  WINDMAN(2, 2, 24, 79, 2, 14, 1, 0, 0, 14, "", 0, 0);
  LocateCursor(1, 3);
  SetCursorShown(false);
  PrintLine("\xB5 Tarvelin 1.80  -");
  LocateCursor(1, 21);
  SetCursorShown(false);
  std::string notice = " Time recording for AutoCAD draughting staff";
  PrintText(notice + std::string(57 - notice.size(), ' ') + "\xC6");
}
