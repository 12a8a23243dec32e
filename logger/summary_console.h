#pragma once
// The logger's screen. On a terminal, clearing, cursor moves and colours use the terminal's own
// capabilities and text is shown through the code page 437 glyphs; otherwise the same lines are
// written as plain UTF-8 text without control sequences. Output is sent at CloseConsole.
#include <string_view>

void OpenConsole();
void CloseConsole();

// PC text colours: 0-15 foreground on 0-7 background.
void SetTextColor(int foreground, int background);
void ClearScreen();
void MoveCursor(int row, int column);          // from 1, 1
void PrintSummaryLine(std::string_view text);  // code page 437, followed by a line end
