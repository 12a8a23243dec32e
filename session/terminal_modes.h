#pragma once
// The terminal's modes around the lines of the batch file: keys typed blind while the CAD
// program runs are neither echoed nor left for the programs after it or the shell.
#include <termios.h>

#include <optional>
#include <string_view>

// The modes of standard input, when it is a terminal.
std::optional<termios> TerminalModes();
// Puts the modes back; a terminal that went away is left alone. Never discards input.
void RestoreTerminalModes(const termios& modes);
// Echo off, at once (input typed meanwhile stays).
void TurnEchoOff();
// Discards what was typed and not yet read.
void DiscardTypedInput();
// The modes that a killed runner left in tempDir are put back first (the line's speed stays
// the terminal's own), and the file goes.
void RestoreLeftModes(std::string_view tempDir);
