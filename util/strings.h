#pragma once
// Text routines on code page 437 byte strings. Positions are 1-based, 0 meaning not found.
#include <cstdint>
#include <string>
#include <string_view>

struct Field {
  int16_t start;   // not meaningful when length is -1
  int16_t length;  // -1 for an empty delimiter or a field number <= 0
};

// The field-th field of text, fields separated by delimiter (which may be several bytes).
Field EXTRACT(std::string_view text, std::string_view delimiter, int16_t field);
// Name case: John Q Smith III.
std::string NAMECAS2(std::string_view text);
// Replaces every occurrence of oldText by newText; bad is set for an empty oldText.
void REPLACST(std::string& text, std::string_view oldText, std::string_view newText, bool& replaced,
              bool& bad);
// Whether pattern (outer spaces dropped) occurs in text, ignoring ASCII case.
bool SSRCH(std::string_view pattern, std::string_view text);
// A copy without leading and trailing bytes of code 32 or less.
std::string STRIP2(std::string_view text);
// Position of the last occurrence of pattern in text, 0 if none.
int16_t RINSTR(std::string_view text, std::string_view pattern);

// text padded on the right with blanks, or cut, to width characters.
std::string FitText(std::string_view text, size_t width);
// ASCII letters only: the accented capitals of code page 437 stay as they are.
char UpperAsciiChar(char c);
std::string UpperAscii(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Low-level routines: they work on the caller's text once and allocate nothing.
void LowerCaseInPlace(std::string& text);
// A lower-cased copy, as LowerCaseInPlace makes it.
std::string LowerCased(std::string_view text);
int32_t TextToLong(std::string_view text);
int16_t TextToInt(std::string_view text);
// Returns n: the kept characters are the first n of text; the rest is left as it was.
int16_t RemoveChars(std::string& text, std::string_view set);
int16_t TrimInPlace(std::string& text, int mode);  // bit 0 leading, bit 1 trailing
void ProperCase(std::string& text);
void ReverseInPlace(std::string& text);
