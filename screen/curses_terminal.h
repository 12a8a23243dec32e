#pragma once
// The real terminal, through ncursesw. The cells are drawn in the terminal's own screen, never
// the alternate one, so that what the program leaves there stays visible after it ends. Keys
// are read and decoded here, not by curses, so that every terminal family is understood.
#include <array>
#include <memory>
#include <string>

#include "screen/terminal.h"

struct screen;

class CursesTerminal final : public Terminal {
 public:
  // Takes over the terminal on the two descriptors; termName null means $TERM. Null when
  // curses cannot drive it.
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

  int escDelayMs() const { return escDelayMs_; }
  // 16 foreground colours, or 8 with bold for the bright ones.
  bool sixteenColours() const { return sixteenColours_; }

 private:
  CursesTerminal() = default;
  void SetUp();
  void ApplySize();
  void Draw();
  void PutCell(int index, uint8_t character, uint8_t attribute, bool defaultColours);

  ::screen* screen_ = nullptr;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  int inFd_ = -1;
  int outFd_ = -1;
  bool closed_ = false;
  bool utf8_ = false;
  bool colour_ = false;
  bool sixteenColours_ = false;
  int escDelayMs_ = 0;
  std::array<wchar_t, 256> glyphs_{};
  // What the model last gave, and what stands on the terminal.
  std::array<uint8_t, kScreenBytes> model_{};
  DefaultColourMarks modelDefaults_{};
  CursorState modelCursor_{1, 1, true};
  std::array<uint8_t, kScreenBytes> shown_{};
  DefaultColourMarks shownDefaults_{};
  bool shownValid_ = false;
  int shownVisibility_ = -1;
  bool tooSmall_ = false;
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
