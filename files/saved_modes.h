#pragma once
// TARVELIN.TTY beside the session record: the terminal's modes as the session runner found them
// before the first line of the batch file, so that a runner killed before it could put them
// back leaves them for the next runner on this account. One text line, the four flag words and
// the control characters in hexadecimal, separated by colons (as stty -g gives them). One user's
// own file (util/dos/own_file.h).
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

std::string FormSavedModes(const termios& modes);
// nullopt for a text that is not such a line.
std::optional<termios> ParseSavedModes(std::string_view text);

// Throws RunError.
void WriteSavedModes(std::string_view tempDir, const termios& modes);
// nullopt when there is none, or none to be trusted.
std::optional<termios> ReadSavedModes(std::string_view tempDir);
// A missing file is no failure. Throws RunError.
void RemoveSavedModes(std::string_view tempDir);
