#include "session/terminal_modes.h"

#include <signal.h>
#include <unistd.h>

#include "files/saved_modes.h"
#include "util/run_error.h"

namespace {

// The runner may be in the background for an instant (a CAD program that took the terminal
// hands it back only as it ends): a change from there would stop it with SIGTTOU.
void SetModes(const termios& modes) {
  sigset_t stop, given;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTTOU);
  sigprocmask(SIG_BLOCK, &stop, &given);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  sigprocmask(SIG_SETMASK, &given, nullptr);
}

}  // namespace

std::optional<termios> TerminalModes() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return std::nullopt;
  return modes;
}

void RestoreTerminalModes(const termios& modes) {
  std::optional<termios> now = TerminalModes();
  if (now) SetModes(modes);
}

void TurnEchoOff() {
  std::optional<termios> modes = TerminalModes();
  if (!modes) return;
  modes->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  SetModes(*modes);
}

void DiscardTypedInput() {
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

void RestoreLeftModes(std::string_view tempDir) {
  std::optional<termios> left = ReadSavedModes(tempDir);
  std::optional<termios> now = TerminalModes();
  if (left && now) {
    constexpr tcflag_t kSpeed = CBAUD | CBAUDEX | CIBAUD;
    left->c_cflag = (left->c_cflag & ~kSpeed) | (now->c_cflag & kSpeed);
    cfsetispeed(&*left, cfgetispeed(&*now));
    cfsetospeed(&*left, cfgetospeed(&*now));
    SetModes(*left);
  }
  try {
    RemoveSavedModes(tempDir);
  } catch (const RunError&) {
    // Put back again by the next runner: no harm.
  }
}
