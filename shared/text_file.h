#pragma once
// Text files as the programs read them, whole, then line by line, and write them whole.
#include <string>
#include <string_view>
#include <vector>

#include "util/dos/shared_file.h"

// The whole file, opened for reading with the given sharing mode and closed again.
std::string ReadTextFile(std::string_view dosPath, dos::Sharing sharing,
                         dos::LastLink lastLink = dos::LastLink::Refuse);

// A file created anew in place of what stood there, held exclusively while it is written whole.
void CreateWholeFile(std::string_view dosPath, std::string_view bytes);

// A line ends at a carriage return (a line feed right after it belongs to the same end) or at a
// lone line feed; a last line without an end counts as well. At most maxLines are returned.
std::vector<std::string_view> SplitLines(std::string_view text, size_t maxLines);
