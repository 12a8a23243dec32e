#pragma once
// drawing=: the extensions of the site's drawings, the first the one that new drawings and
// prototypes get ("drawing=dxf,dwg"); dwg when the line is missing.
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kDefaultDrawingExtension = ".dwg";

// The extensions of the line's value (as the lookup gives it, lower case with its closing
// backslash), each with its dot: {".dxf", ".dwg"}. A missing line gives {".dwg"}; a value that
// is not 1 to 4 extensions of 1 to 3 DOS name characters (scr excepted, which names scripts)
// throws a RunError of code kErrSettings naming configFile.
std::vector<std::string> DrawingExtensions(std::string_view config, std::string_view configFile);

// The extension of a lower-case DOS file name ("house.dxf" -> ".dxf") when it is one of the
// drawing extensions, else empty.
std::string DrawingExtensionOf(std::string_view name, const std::vector<std::string>& extensions);
