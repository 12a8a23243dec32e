/*
 * Draws the frame first and then writes over its top and bottom rows, so ShowPendingNote has to
 * follow ShowTitleScreen, which clears the screen.
 */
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
  // The 44 characters of the notice get 13 blanks, and the joint lands in column 78. A notice
  // longer than 57 would wrap the unsigned subtraction.
  PrintText(notice + std::string(57 - notice.size(), ' ') + "\xC6");
}

void ShowPendingNote(size_t waiting) {
  if (waiting == 0) return;
  std::string note = "\xB5 " + std::to_string(waiting) +
                     (waiting == 1 ? " booking waits" : " bookings wait") +
                     " from an earlier session: korvash /pending lists " +
                     (waiting == 1 ? "it" : "them") + " \xC6";
  LocateCursor(25, 3);
  SetCursorShown(false);
  PrintText(note);
}
