#pragma once
// The lower layer: writes straight into the adapter's memory, bypassing the console.
// page selects a 4096-byte page (0 is the one shown). fast is the no-wait flag of the
// retrace-synchronised writes; a terminal shows no snow, so both kinds of write are immediate.
#include <cstdint>
#include <string_view>

// Writes text with the attribute from (row, col) on; a long text runs on into the next row.
void DirectPrint(std::string_view text, int16_t row, int16_t col, int16_t attribute, int16_t page,
                 int16_t fast);
// Sets the attribute of every cell of the rectangle, keeping the characters.
void SetRectAttr(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute,
                 int16_t page, int16_t fast);
void RectCells(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t& count);
// Mode 3 (80 x 25 colour text), 80 columns, page 0.
void VideoMode(int16_t& mode, int16_t& columns, int16_t& page);
// Dissolves page 0 to blanks of the attribute in eight interleaved passes, cell by cell, four
// retrace starts apart.
void WipeScreen(int16_t attribute);
// Blanks columns left..right of the cursor's row in the attribute under the cursor.
void ClearSpan(int16_t left, int16_t right);
