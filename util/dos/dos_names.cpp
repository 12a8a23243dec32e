/*
 * Judges which names and characters DOS accepts, and matches names against wildcard patterns. A
 * match turns both sides into the same 11-character upper-case form and compares them position by
 * position, so a caller with one pattern and many names can build the pattern's form once.
 */
#include "util/dos/dos_names.h"

#include <cstring>

#include "util/strings.h"

namespace dos {
namespace {

bool AllDosChars(std::string_view part) {
  for (char c : part) {
    if (!IsDosNameChar(c)) return false;
  }
  return true;
}

}  // namespace

bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of its list, so a zero character has to be ruled out
  // first.
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool HasLowerAscii(std::string_view text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

bool IsDosName(std::string_view name) {
  std::string_view::size_type dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !AllDosChars(base)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view ext = name.substr(dot + 1);
  // A second dot falls into the extension and fails there, as a dot is no DOS character: "A.B.C"
  // is refused.
  return !ext.empty() && ext.size() <= 3 && AllDosChars(ext);
}

std::string_view WithoutTrailingBlanks(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

bool IsPathName(std::string_view name, bool wildcards) {
  for (char c : name) {
    auto code = static_cast<unsigned char>(c);
    if (code <= ' ' || code == 127 || std::strchr("\"+,;:<=>[]|", c) != nullptr) return false;
    if (!wildcards && (c == '*' || c == '?')) return false;
  }
  return true;
}

// The 11-character form: base padded to 8, extension padded to 3; "*" fills its part with "?".
std::string FcbForm(std::string_view name) {
  std::string base(name), ext;
  // Split at the dot, these two would both lose their base, so they stay whole in the base part.
  if (name != "." && name != "..") {
    std::string_view::size_type dot = name.find('.');
    if (dot != std::string_view::npos) {
      base = name.substr(0, dot);
      ext = name.substr(dot + 1);
    }
  }
  std::string form;
  for (auto [part, width] : {std::pair{&base, 8u}, std::pair{&ext, 3u}}) {
    std::string field;
    for (char c : *part) {
      if (field.size() == width) break;
      if (c == '*') {
        field.resize(width, '?');
        break;
      }
      field += UpperAsciiChar(c);
    }
    field.resize(width, ' ');
    form += field;
  }
  return form;
}

bool MatchesFcbForm(std::string_view name, const std::string& patternForm) {
  std::string n = FcbForm(name);
  for (std::string::size_type i = 0; i < n.size(); ++i) {
    // "?" also accepts the padding blank, so "A?.TXT" matches "A.TXT".
    if (patternForm[i] != '?' && patternForm[i] != n[i]) return false;
  }
  return true;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  return MatchesFcbForm(name, FcbForm(pattern));
}

}  // namespace dos
