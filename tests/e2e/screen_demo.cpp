// A small program on the real terminal for the end-to-end tests: the title screen, a framed
// window with a title, an edit field, a blinking line, a key echo, and a dissolve at the end.
//   screen_demo [--mask]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/attributes.h"
#include "screen/console.h"
#include "screen/curses_terminal.h"
#include "screen/edit_field.h"
#include "screen/keys.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "title_screen.h"

namespace {

std::string KeyCodes(const std::string& key) {
  std::string codes;
  for (unsigned char c : key) codes += (codes.empty() ? "" : " ") + std::to_string(c);
  return codes;
}

}  // namespace

int main(int argc, char** argv) {
  int16_t mask = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mask") == 0) mask = 1;
  }
  CursesTerminal* terminal = OpenProgramTerminal();
  if (terminal == nullptr) {
    std::fprintf(stderr, "screen_demo: no terminal\n");
    return 1;
  }
  int16_t savedFg, savedBg;
  SETCOLOR(savedFg, savedBg);
  LocateCursor(1, 1);
  SetCursorShown(false);
  ShowDemoTitleScreen();

  WINDMAN(10, 20, 14, 61, 2, 14, 0, 1, 0, 15, "Field Demo", 0, 0);
  PrintAt("Enter user name:", 12, 23, 15, 0);
  PrintAt("Please log in", 17, 25, 28, 1);
  PrintAt("Esc delay " + std::to_string(terminal->escDelayMs()) + " ms, " +
              (terminal->sixteenColours() ? "16" : "8") + " colours",
          23, 3, 11, 1);
  SetConsoleColor(15, 1);
  LocateCursor(12, 40);
  SetCursorShown(false);
  PrintText(std::string(20, ' '));
  std::string text, result;
  EditField(12, 40, 20, text, mask, result);
  PrintAt("Result [" + result + "] text [" + text + "]", 19, 10, 15, 1);

  for (;;) {
    std::string key = WaitKeyUpper();
    if (key == "Q") break;
    PrintAt("Key " + KeyCodes(key) + "          ", 20, 10, 15, 1);
  }
  // The last words in the terminal's own colours; one more line as the PC would show it.
  UseTerminalDefaultColours(true);
  WipeScreen(MakeAttr(savedFg, savedBg));
  LocateCursor(2, 1);
  SetConsoleColor(savedFg, savedBg);
  PrintLine("Demo ended.");
  UseTerminalDefaultColours(false);
  PrintLine("In light grey.");
  std::exit(0);
}
