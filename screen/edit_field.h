#pragma once
// The one-line field editor through which every typed text passes.
#include <cstdint>
#include <string>

// Edits text (already shown at (row, col) by the caller) by appending and erasing at its end,
// at most maxlen characters, echoing "#" when mask is not 0. Ends on Enter (result empty) or
// Esc (result "esc", text as typed so far). Characters appear in the current colour.
void EditField(int16_t row, int16_t col, int16_t maxlen, std::string& text, int16_t mask,
               std::string& result);
