/*
 * Turns the drawing= value into a list of dotted extensions in the order given, and matches file
 * names against such a list.
 */
#include "files/settings_drawing.h"

#include "files/settings_value.h"
#include "util/dos/dos_names.h"
#include "util/run_error.h"

namespace {

constexpr size_t kMostExtensions = 4;

bool IsExtension(std::string_view text) {
  // The DOS name check wants a whole name, so the text is tried as the extension of a one-letter
  // name.
  return !text.empty() && text.size() <= 3 && text != "scr" &&
         dos::IsDosName("x." + std::string(text));
}

}  // namespace

std::vector<std::string> DrawingExtensions(std::string_view config, std::string_view configFile) {
  std::optional<std::string> value = FindConfigValue(config, "drawing");
  if (!value) return {std::string(kDefaultDrawingExtension)};
  std::string_view list(*value);
  list.remove_suffix(1);
  std::vector<std::string> extensions;
  for (size_t start = 0;;) {
    size_t comma = list.find(',', start);
    // For "dxf,dwg" the items start at 0 and 4. Without a further comma the length exceeds what is
    // left and substr takes the rest. An empty item, from "dxf," or an empty value, is refused
    // below.
    std::string_view item = list.substr(start, comma - start);
    std::string extension = "." + std::string(item);
    bool repeated = false;
    for (const std::string& known : extensions) repeated |= known == extension;
    if (!IsExtension(item) || repeated || extensions.size() == kMostExtensions) {
      throw RunError(kErrSettings,
                     "Invalid drawing= setting within " + std::string(configFile) +
                         ": up to 4 extensions of 1 to 3 letters, separated by commas");
    }
    extensions.push_back(extension);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return extensions;
}

std::string DrawingExtensionOf(std::string_view name, const std::vector<std::string>& extensions) {
  // Everything from the first dot must match, so "a.b.dxf" gives no extension.
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "";
  for (const std::string& extension : extensions) {
    if (name.substr(dot) == extension) return extension;
  }
  return "";
}
