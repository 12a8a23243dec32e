/*
 * Checks the terminal before full-screen drawing and words the refusal.
 */
#include "shared/terminal_check.h"

#include <unistd.h>

#include <cstdlib>

#include "util/run_error.h"

void RequireTerminal() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    throw RunError(kErrDeviceIo, "standard input and standard output must be a terminal");
  }
}

std::string TerminalRefusal() {
  const char* term = std::getenv("TERM");
  // An empty TERM is reported like a missing one, so the message never ends in a bare "TERM=".
  std::string named = term != nullptr && *term != '\0' ? "TERM=" + std::string(term)
                                                       : std::string("TERM is not set");
  return "the terminal cannot be used (" + named + ")";
}
