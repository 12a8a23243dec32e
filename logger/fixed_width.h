#pragma once
#include <string>
#include <string_view>

// text padded on the right with blanks, or cut, to width characters.
inline std::string FitText(std::string_view text, size_t width) {
  std::string fitted(text.substr(0, width));
  fitted.resize(width, ' ');
  return fitted;
}
