// Bytes sent to the terminal for one Down key on the drawing list: the real drawing selection
// on a pseudo-terminal of 80 x 25, over a directory of 998 drawings of random sizes and dates,
// sorted by name. A Down
// within the page moves the bar; one on the last row scrolls the page by a line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/drawings/drawing_drive.h"
#include "bench/support/counting_pty.h"
#include "launcher/dir_list.h"
#include "launcher/drawing_screen.h"
#include "launcher/launcher_state.h"
#include "screen/curses_terminal.h"
#include "screen/screen_state.h"

namespace {

// Mean bytes of count Down keys, each given time to be shown.
double BytesPerDown(CountingPty& pty, int count) {
  long before = pty.Settled();
  for (int i = 0; i < count; ++i) {
    pty.Type("\x1b[B");
    pty.Settled();
  }
  return static_cast<double>(pty.Settled() - before) / count;
}

}  // namespace

int main() {
  std::string dir = MakeDrawingDrive("tarvelin-down-bench");
  launcherState.settings.sortMode = kSortName;

  CountingPty pty(30);
  auto terminal = CursesTerminal::Open(pty.slave(), pty.slave(), "xterm-256color");
  if (!terminal) return 1;
  AttachTerminal(terminal.get());
  std::thread screen([] { DrawingSelectionScreen(); });
  pty.Settled();
  double barMove = BytesPerDown(pty, 9);  // rows 9 to 18
  double scroll = BytesPerDown(pty, 20);  // on the last row: the page scrolls
  pty.Type("\x1b");
  screen.join();
  terminal->Close();
  AttachTerminal(nullptr);
  std::printf("bytes to the terminal for one Down key (target at most 200):\n");
  std::printf("  the bar moves one row:   %6.1f\n", barMove);
  std::printf("  the page scrolls a line: %6.1f\n", scroll);
  std::filesystem::remove_all(dir);
  return 0;
}
