/*
 * Reads a new password, either as one line of plain input or as two hidden entries that must
 * match. The terminal's modes are saved before echo goes off and put back after each entry, by the
 * signal handler too if one of four signals arrives in between.
 */
#include "site/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>

#include "util/run_error.h"

namespace {

// Global because a signal handler receives nothing but the signal's number.
termios savedModes{};

// Ctrl-C (or an end signal) at a hidden prompt must not leave the terminal without echo.
void RestoreAndEnd(int signal) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
  // With the default action back in place, raising the signal again ends the process by that
  // signal, which its parent can then see.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::optional<std::string> ReadLine(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// One line typed with echo off; echo comes back even when input ends.
std::optional<std::string> AskHidden(std::string_view prompt) {
  std::cerr << prompt << std::flush;
  bool restore = tcgetattr(STDIN_FILENO, &savedModes) == 0;
  if (restore) {
    // Set before echo goes off and after savedModes is filled, so the handler has valid modes to
    // restore whenever it runs.
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) std::signal(signal, RestoreAndEnd);
    termios hidden = savedModes;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Shows the line end although ECHO is off, so the next output starts on a new line.
    hidden.c_lflag |= ECHONL;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
  }
  std::optional<std::string> line = ReadLine(std::cin);
  if (restore) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  }
  return line;
}

}  // namespace

std::string ReadNewPassword(std::string_view prompt) {
  if (!isatty(STDIN_FILENO)) {
    std::optional<std::string> line = ReadLine(std::cin);
    if (!line) throw RunError(kErrRefused, "no password on standard input");
    return *line;
  }
  std::optional<std::string> first = AskHidden(prompt);
  // If input ended at the first prompt the second is not shown, and second is then empty too, so
  // one test covers both.
  std::optional<std::string> second = first ? AskHidden("Type it again: ") : std::nullopt;
  if (!second) throw RunError(kErrRefused, "no password given");
  if (first != second) throw RunError(kErrRefused, "the two passwords differ");
  return *first;
}
