#pragma once
// The upper layer: framed windows, the random clear, the current colours and printing at a
// position, written in terms of the video routines and the console.
#include <cstdint>
#include <string_view>

// A window whose inner area is top..bottom x left..right, framed one cell outside it.
// frameStyle 1 single, 2 double, 3 double sides, 4 double edges, 5 half blocks, anything else
// blanks. grow > 0 animates from the centre pausing RetracePause(grow) per step, grow < 0
// animates without pausing. shadow > 0 draws shade characters in that attribute on the lower
// left; -1 and -2 darken the lower left to attribute 0 or 8; -3 and below darken the lower
// right to 8. The title, cut to the inner width less 2, sits in brackets on the top line.
void WINDMAN(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t frameStyle,
             int16_t fg, int16_t bg, int16_t grow, int16_t shadow, int16_t titleFg,
             std::string_view title, int16_t page, int16_t fast);
// Blanks the rectangle in the attribute one cell at a time in random order, pausing
// RetracePause(1) after each cell.
void CLRAREA(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute,
             int16_t fast);
// The console's current colour pair, as an attribute would hold it.
void GETCOLOR(int16_t& fg, int16_t& bg);
// Adopts the colours of the cell at (1, 1), without blink, as the console colour.
void SETCOLOR(int16_t& fg, int16_t& bg);
// Prints text and a line end at (row, col) in fg on bg, hiding the cursor, and restores the
// console colour; the cursor stays hidden.
void PrintAt(std::string_view text, int16_t row, int16_t col, int16_t fg, int16_t bg);
