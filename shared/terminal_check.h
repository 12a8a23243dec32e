#pragma once
// What the full-screen programs check before they draw anything.
#include <string>

// The full-screen programs refuse to draw into a file or a pipe: with standard input or standard
// output not a terminal, throws RunError(kErrDeviceIo, message).
void RequireTerminal();
// "the terminal cannot be used (TERM=NAME)", naming TERM, or saying that it is not set.
std::string TerminalRefusal();
