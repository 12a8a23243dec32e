#pragma once
// The cursor-based console output: a current colour, a cursor that advances as text is
// printed, line ends that scroll at the bottom row.
#include <cstdint>
#include <string_view>

void LocateCursor(int16_t row, int16_t col);
void SetCursorShown(bool shown);
// fg 0-31 (16-31 blinking), bg 0-15 as for MakeAttr.
void SetConsoleColor(int16_t fg, int16_t bg);
// Prints at the cursor in the current colour; character 7 sounds the bell instead.
void PrintText(std::string_view text);
// The same followed by a line end: the cursor goes to column 1 of the next row.
void PrintLine(std::string_view text);
// Every cell blank in the current colour, cursor at (1, 1).
void ClearConsole();
// While on, the cells that the console writes (print, clear, scroll) and WipeScreen are
// shown in the terminal's own default colours: a program's last words on a light terminal
// stay light. Off at the start.
void UseTerminalDefaultColours(bool on);
// The character and the attribute of a cell of the shown page.
int16_t CellChar(int16_t row, int16_t col);
int16_t CellAttr(int16_t row, int16_t col);
void SoundBell();
