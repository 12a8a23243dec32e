#pragma once
// The lines of a text file as both programs read them.
#include <string_view>
#include <vector>

// A line ends at a carriage return (a line feed right after it belongs to the same end) or at a
// lone line feed; a last line without an end counts as well. At most maxLines are returned.
std::vector<std::string_view> SplitLines(std::string_view text, size_t maxLines);
