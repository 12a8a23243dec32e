#pragma once
// The rows and texts that the drawing list and the new-drawing prompt share in their window.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int16_t kKeyRow = 20;
inline constexpr int16_t kMessageRow = 21;

// Blanks the window's inside on one row.
void BlankRow(int16_t row);
// A text printed in the key row with the cursor left shown after it.
void Announce(std::string_view text);
// The site's drawing extensions, the first the one that new drawings get.
const std::vector<std::string>& DrawingExtensions();
// Drive, ":" and the drive's current directory, padded or cut to 25 characters.
std::string CurrentDirectoryText();
