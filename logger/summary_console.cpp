/*
 * Builds the logger's output in one string and writes it in one go when the console is closed.
 * OpenConsole finds out whether standard output is a terminal that terminfo can describe; the
 * colour, clear and cursor calls then append that terminal's sequences, and do nothing without
 * one. They share one state, so OpenConsole has to run before them and CloseConsole last.
 */
#include "logger/summary_console.h"

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <string>

#include "util/cp437.h"
#include "util/pc_colors.h"
#include "util/terminfo_value.h"
#include "util/whole_io.h"

// Last: its capability macros (lines, tab, ...) would clash with names in other headers.
#include <term.h>

namespace {

struct ConsoleState {
  bool terminal = false;
  // Stays true without a terminal, because OpenConsole returns before it asks the locale.
  bool utf8 = true;
  bool colored = false;
  int colors = 0;
  std::string output;
};

ConsoleState console;

int Append(int character) {
  console.output += static_cast<char>(character);
  return character;
}

// A capability of the terminal, null when it has none.
const char* Capability(const char* name) {
  char* text = tigetstr(name);
  return IsUsableCapability(text) ? text : nullptr;
}

void Emit(const char* sequence) {
  if (sequence != nullptr) tputs(sequence, 1, Append);
}

void EmitWith(const char* name, int first, int second = 0) {
  const char* capability = Capability(name);
  if (capability != nullptr) Emit(tparm(capability, first, second, 0, 0, 0, 0, 0, 0, 0));
}

}  // namespace

void OpenConsole() {
  int error = 0;
  console.terminal = isatty(STDOUT_FILENO) && setupterm(nullptr, STDOUT_FILENO, &error) == 0;
  if (!console.terminal) return;
  setlocale(LC_ALL, "");
  console.utf8 = LocaleIsUtf8();
  console.colors = tigetnum("colors");
}

void CloseConsole() {
  if (console.terminal) {
    // The screen keeps its colours; the terminal's own text after the program does not.
    if (console.colored) Emit(Capability("sgr0"));
    // Freed only after the reset above, whose string belongs to this terminal entry.
    del_curterm(cur_term);
  }
  WriteAll(STDOUT_FILENO, console.output);
  console.output.clear();
}

void SetTextColor(int foreground, int background) {
  if (!console.terminal) return;
  // The reset comes first because setaf does not end a bold left by an earlier call.
  Emit(Capability("sgr0"));
  int color = AnsiColorOfPc(foreground & 15);
  // With fewer than 16 colours a bright one is shown as bold plus its base: 9 becomes bold and 1.
  if (color >= 8 && console.colors < 16) {
    Emit(Capability("bold"));
    color -= 8;
  }
  EmitWith("setaf", color);
  EmitWith("setab", AnsiColorOfPc(background & 7));
  console.colored = true;
}

void ClearScreen() {
  if (console.terminal) Emit(Capability("clear"));
}

void MoveCursor(int row, int column) {
  // The capability counts from 0, so 1, 1 is sent as 0, 0.
  if (console.terminal) EmitWith("cup", row - 1, column - 1);
}

void PrintSummaryLine(std::string_view text) {
  console.output += console.utf8 ? Cp437ToUtf8(text) : Cp437ToAsciiText(text);
  console.output += '\n';
}
