#pragma once
// Text files as the programs read them, whole, then line by line, and write them whole.
#include <string>
#include <string_view>
#include <vector>

#include "util/dos/shared_file.h"

// The whole file, opened for reading with the given sharing mode and closed again.
std::string ReadTextFile(std::string_view dosPath, dos::Sharing sharing,
                         dos::LastLink lastLink = dos::LastLink::Refuse);

// A file created anew in place of what stood there, held exclusively while it is written whole;
// it takes its directory's permissions (inherited_mode.h) less the bits not in allowed.
void CreateWholeFile(std::string_view dosPath, std::string_view bytes, unsigned allowed = 0666);
// A user's own file in the temporary directory: 0600, whatever the directory lets others do.
inline constexpr unsigned kOwnFileMode = 0600;

// A line ends at a carriage return (a line feed right after it belongs to the same end) or at a
// lone line feed; a last line without an end counts as well. At most maxLines are returned.
std::vector<std::string_view> SplitLines(std::string_view text, size_t maxLines);
