/*
 * Puts the terminal back before an end signal ends the process. HandleEndSignals saves the modes
 * before it installs the handler, and NoteEndSignalRestore keeps the bytes to write current. The
 * handler writes those bytes, resets the modes and finishes in EndBySignal, which does not return.
 */
#include "screen/end_signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
termios startModes;
bool haveStartModes = false;

// Kept twice over, so that the handler always finds one whole while the other is rewritten.
struct RestoreBytes {
  char bytes[128];
  size_t length;
};
RestoreBytes restoreBytes[2] = {};
volatile sig_atomic_t activeRestore = 0;

void OnEndSignal(int signalNumber) {
  const RestoreBytes& restore = restoreBytes[activeRestore];
  if (restore.length > 0) {
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, restore.bytes, restore.length);
  }
  if (haveStartModes) tcsetattr(STDOUT_FILENO, TCSANOW, &startModes);
  EndBySignal(signalNumber);
}

void SetHandlers(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // All four are blocked while the handler runs, so a second one cannot cut into the restore.
  for (int signalNumber : kEndSignals) sigaddset(&action.sa_mask, signalNumber);
  for (int signalNumber : kEndSignals) sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void HandleEndSignals() {
  haveStartModes = tcgetattr(STDOUT_FILENO, &startModes) == 0;
  SetHandlers(OnEndSignal);
}

void ReleaseEndSignals() {
  SetHandlers(SIG_DFL);
}

void NoteEndSignalRestore(std::string_view bytes) {
  RestoreBytes& spare = restoreBytes[1 - activeRestore];
  spare.length = std::min(bytes.size(), sizeof spare.bytes);
  std::copy_n(bytes.begin(), spare.length, spare.bytes);
  // Flipped only once the spare is filled: a signal before this still finds the old bytes whole.
  activeRestore = 1 - activeRestore;
}

void EndAsOnSignal(int signalNumber) {
  OnEndSignal(signalNumber);
  EndBySignal(signalNumber);
}

void EndBySignal(int signalNumber) {
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  // The handler runs with the signal blocked; without this, raise would only leave it pending.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}
