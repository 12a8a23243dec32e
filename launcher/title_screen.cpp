#include "launcher/title_screen.h"

#include <string>

#include "launcher/dialogs.h"
#include "screen/console.h"
#include "screen/windows.h"

void ShowTitleScreen() {
  SetConsoleColor(kYellow, kBlue);
  ClearConsole();
  WINDMAN(2, 2, 24, 79, 2, kYellow, kBlue, 0, 0, kYellow, "", 0, 0);
  LocateCursor(1, 3);
  SetCursorShown(false);
  PrintLine("\xB5 Tarvelin 1.80  -");
  LocateCursor(1, 21);
  SetCursorShown(false);
  // 58 characters in all, closing on the frame's joint.
  const std::string notice = " Time recording for AutoCAD draughting staff";
  PrintText(notice + std::string(57 - notice.size(), ' ') + "\xC6");
}
