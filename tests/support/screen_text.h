#pragma once
// Readers of page 0 of the screen, for tests that check what a screen shows.
#include <string>

// len characters from (row, col) on, running into the next rows.
std::string TextAt(int row, int col, int len);
int AttrAt(int row, int col);
