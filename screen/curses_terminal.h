#pragma once
// The real terminal, driven through its terminfo entry (ncurses' terminal database). The cells
// are drawn in the terminal's own screen, never the alternate one, so that what the program
// leaves there stays visible after it ends; each frame sends only what changed, in one write.
// Keys are read and decoded here, so that every terminal family is understood.
#include <memory>
#include <string>

#include <termios.h>

#include "screen/frame_writer.h"
#include "screen/terminal.h"
#include "screen/terminfo_output.h"

class CursesTerminal final : public Terminal {
 public:
  // Takes over the terminal on the two descriptors; termName null means $TERM. Null when
  // its terminfo entry is unknown or cannot address the cursor.
  static std::unique_ptr<CursesTerminal> Open(int inFd, int outFd, const char* termName);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void Present(std::span<const uint8_t, kScreenBytes> cells,
               const DefaultColourMarks& defaultColours, CursorState cursor) override;
  std::string WaitKey(Instant deadline) override;
  void Bell() override;
  Instant Now() override;
  void SleepUntil(Instant deadline) override;

  // Gives the terminal back in its normal modes with the cursor shown, standing where the
  // model's cursor stood. Also done on destruction.
  void Close();
  // Esc, q or Ctrl-C at a terminal too small to show the screen: the terminal is given back
  // as it was at the start (its modes, plain colours, the cursor shown on a cleared screen)
  // and the process ends with status 1. Under su or a window manager that never resizes,
  // this is the only way out.
  [[noreturn]] void LeaveSmallTerminal();

  int escDelayMs() const { return escDelayMs_; }
  // 16 foreground colours, or 8 with bold for the bright ones.
  bool sixteenColours() const { return looks_.colours == 16; }
  // What an end signal writes before the process ends: the scroll region back to the whole
  // terminal (a frame may have been cut off while it scrolled), plain colours, the cursor
  // shown at the model's cursor.
  std::string EndSignalBytes(CursorState cursor);

 private:
  CursesTerminal() = default;
  void TakeOverModes();
  void ApplySize();
  void Draw();

  std::unique_ptr<TerminfoOutput> output_;
  int inFd_ = -1;
  int outFd_ = -1;
  bool closed_ = false;
  bool utf8_ = false;
  int escDelayMs_ = 0;
  termios startModes_{};
  bool haveModes_ = false;
  CellLooks looks_;
  std::string plainAndShown_;
  // What the model last gave, and what stands on the terminal.
  std::array<uint8_t, kScreenBytes> model_{};
  DefaultColourMarks modelDefaults_{};
  CursorState modelCursor_{1, 1, true};
  ShownScreen shown_;
  int rows_ = kScreenRows;
  bool tooSmall_ = false;
  std::string frame_;
  // Input bytes not yet taken as keys, and when the last of them came.
  std::string pending_;
  Instant lastInput_{};
};

// The program's terminal on standard input and output, attached to the screen, and given back
// when the program ends: at exit and on SIGINT, SIGTERM, SIGHUP and SIGQUIT. Null when no
// terminal could be opened.
CursesTerminal* OpenProgramTerminal();
// Shows the last state of the screen and gives the terminal back; done at exit anyway.
void CloseProgramTerminal();
