#pragma once
// DOS names as the directory services see them: case, validity and wildcard patterns.
#include <string>
#include <string_view>

namespace dos {

bool HasLowerAscii(std::string_view text);
// A character that a DOS name may hold: ASCII letters, digits and !#$%&'()-@^_`{}~.
bool IsDosNameChar(char c);
// 1 to 8 DOS-legal ASCII characters, optionally "." and 1 to 3 more.
bool IsDosName(std::string_view name);
// Whether a DOS name (or "." or "..") matches a pattern with * and ?, as DOS compares them:
// both in their 8 + 3 blank-padded form, "*" filling the rest of its part with "?".
bool MatchesPattern(std::string_view name, std::string_view pattern);
// The 11-character form that MatchesPattern compares: base padded to 8, extension to 3, "*"
// filling its part with "?"; with it, one pattern matches many names.
std::string FcbForm(std::string_view name);
bool MatchesFcbForm(std::string_view name, const std::string& patternForm);

// One name of a DOS path as DOS reads it: the blanks at its end do not count.
std::string_view WithoutTrailingBlanks(std::string_view name);
// Whether a name of a DOS path holds no character that DOS refuses in one: a control
// character, a blank, one of "+,;:<=>[]| or the double quote; "*" and "?" only when wildcards
// are allowed (the last name of a search pattern).
bool IsPathName(std::string_view name, bool wildcards);

}  // namespace dos
