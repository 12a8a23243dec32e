#pragma once
// Running one program after another on the session's terminal. The runner ignores SIGINT and
// SIGQUIT (they are meant for the program, which gets them as the runner was given them); a
// SIGHUP or SIGTERM is noted and, unless the program is kept from it, passed on to the program.
#include <string>
#include <vector>

// Ignores SIGINT, SIGQUIT and SIGPIPE (a closed standard error must not end the runner before
// the booking), installs the handlers of SIGHUP and SIGTERM, and notes the dispositions that
// programs get.
void CatchEndSignals();
// The SIGHUP or SIGTERM that reached the runner, or 0.
int EndSignal();

struct ForegroundProgram {
  std::string hostPath;
  std::vector<std::string> arguments;  // argv, its first the program's name
  std::string hostDirectory;           // empty: the runner's own
  bool passOnEndSignals = true;
  // The CAD line: Ctrl-C and Ctrl-\ on the terminal must not end it and lose unsaved work (a
  // terminal program in raw mode still reads them as keys).
  bool ignoreInterrupts = false;
  // The logger's line: a terminal that hangs up meanwhile (its window closed) must not stop the
  // booking, so it runs with SIGHUP and SIGPIPE ignored, and a standard stream on a terminal
  // that is gone already goes to /dev/null instead.
  bool bookingLine = false;
};

// Its exit status, 128 + n after signal n, 126 when it cannot be started. The terminal's
// foreground process group is the runner's again afterwards, whatever the program made it.
int RunForeground(const ForegroundProgram& program);
