/*
 * Searches, cuts, trims and changes the case of byte strings, and reads numbers from them, keeping
 * no state between calls. EXTRACT, REPLACST, SSRCH and RINSTR all search through Instr and so
 * share its 1-based positions and its treatment of empty texts. Letters are told by fixed ASCII
 * ranges, so the locale has no influence. RemoveChars and TrimInPlace move characters within the
 * caller's string but leave its size alone, so the caller has to apply the count they return.
 */
#include "util/strings.h"

#include <algorithm>
#include <cstring>

namespace {

// Control characters count as blanks too. The unsigned parameter matters: as signed values, bytes
// from 128 up would be negative and pass as blanks.
bool IsBlank(unsigned char c) {
  return c <= 32;
}
bool IsUpper(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLower(unsigned char c) {
  return c >= 'a' && c <= 'z';
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
// 1-based position of pattern in text at or after position start, 0 if none. An empty
// pattern is found at start in a non-empty text; nothing is found in an empty text.
size_t Instr(std::string_view text, std::string_view pattern, size_t start) {
  // start must be at least 1, as start - 1 would otherwise wrap. A start just past the end is
  // allowed and finds nothing, which ends the callers' loops after a final delimiter or
  // replacement.
  if (text.empty() || start > text.size()) return 0;
  size_t found = text.find(pattern, start - 1);
  return found == std::string_view::npos ? 0 : found + 1;
}

// Roman numeral suffixes as ProperCase leaves them.
bool EndsWithRomanSuffix(std::string_view text) {
  for (std::string_view suffix : {" Ii", " Iii", " Iv"}) {
    if (text.ends_with(suffix)) return true;
  }
  return false;
}

// Decimal number at the start of text in the wrapping arithmetic of Unsigned.
template <typename Unsigned>
Unsigned ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  Unsigned value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // Digits are read up to the first other byte, and overflow wraps. A leading plus sign is no
    // digit, so "+5" reads as 0.
    value = static_cast<Unsigned>(value * 10u + static_cast<Unsigned>(text[i] - '0'));
  }
  return negative ? static_cast<Unsigned>(0u - value) : value;
}

}  // namespace

// For field 2 of "A;B;C" the first delimiter, at 2, moves start to 3; the next, at 4, ends the
// field, giving start 3 and length 1.
Field EXTRACT(std::string_view text, std::string_view delimiter, int16_t field) {
  if (delimiter.empty() || field <= 0) return {0, -1};
  size_t start = 1;
  for (int16_t n = field;;) {
    size_t p = Instr(text, delimiter, start);
    --n;
    if (n == 0) {
      size_t end = p != 0 ? p : text.size() + 1;
      return {static_cast<int16_t>(start), static_cast<int16_t>(end - start)};
    }
    // Too few fields: the result has length 0 and the start of the last field there is.
    if (p == 0) return {static_cast<int16_t>(start), 0};
    start = p + delimiter.size();
  }
}

std::string NAMECAS2(std::string_view text) {
  std::string name(text);
  ProperCase(name);
  if (!EndsWithRomanSuffix(name)) return name;
  auto blank = [](char c) { return IsBlank(c); };
  auto first = std::find_if(name.begin(), name.end(), blank);
  // The suffix found above begins with a blank, so first + 1 is valid. A second blank is required:
  // "Smith Iv" stays, while "John Smith Iv" becomes "John Smith IV".
  if (std::find_if(first + 1, name.end(), blank) == name.end()) return name;
  auto last = std::find_if(name.rbegin(), name.rend(), blank).base();
  std::transform(last, name.end(), last, UpperAsciiChar);
  return name;
}

void REPLACST(std::string& text, std::string_view oldText, std::string_view newText, bool& replaced,
              bool& bad) {
  replaced = false;
  bad = oldText.empty();
  // Equal texts leave replaced false even where oldText occurs.
  if (bad || oldText == newText) return;
  size_t p = Instr(text, oldText, 1);
  if (p == 0) return;
  do {
    text.replace(p - 1, oldText.size(), newText);
    // The search resumes behind the inserted text, so a newText that contains oldText, such as
    // "aa" for "a", cannot make the loop endless.
    p = Instr(text, oldText, p + newText.size());
  } while (p != 0);
  replaced = true;
}

bool SSRCH(std::string_view pattern, std::string_view text) {
  size_t first = pattern.find_first_not_of(' ');
  size_t last = pattern.find_last_not_of(' ');
  // A pattern of spaces alone becomes empty and so matches any text that is not empty.
  std::string_view core = first == std::string_view::npos ? std::string_view()
                                                          : pattern.substr(first, last - first + 1);
  return Instr(UpperAscii(text), UpperAscii(core), 1) != 0;
}

// Counted in size_t: the text may be longer than any 16-bit count.
std::string STRIP2(std::string_view text) {
  size_t first = 0, end = text.size();
  while (first < end && IsBlank(text[first])) ++first;
  while (end > first && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(first, end - first));
}

int16_t RINSTR(std::string_view text, std::string_view pattern) {
  std::string reversedText(text);
  std::string reversedPattern(pattern);
  ReverseInPlace(reversedText);
  ReverseInPlace(reversedPattern);
  size_t p = Instr(reversedText, reversedPattern, 1);
  if (p == 0) return 0;
  // Turns the position in the reversed text back: the backslash in A\B\C is found at 2 from the
  // end, and 5 - 1 - 2 + 2 = 4.
  return static_cast<int16_t>(text.size() - pattern.size() - p + 2);
}

std::string FitText(std::string_view text, size_t width) {
  std::string fitted(text.substr(0, width));
  fitted.resize(width, ' ');
  return fitted;
}

char UpperAsciiChar(char c) {
  return IsLower(c) ? static_cast<char>(c - 32) : c;
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAsciiChar(c);
  return upper;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperAsciiChar(x) == UpperAsciiChar(y);
         });
}

void LowerCaseInPlace(std::string& text) {
  // Accented capitals of code page 437 and their lower-case partners.
  static constexpr unsigned char kPairs[][2] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82},
                                                {0x8E, 0x84}, {0x8F, 0x86}, {0x99, 0x94},
                                                {0xA5, 0xA4}};
  for (char& c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (IsUpper(byte)) {
      c = static_cast<char>(byte + 32);
    } else if (byte >= 0x80) {
      for (const auto& pair : kPairs) {
        // byte keeps the original value, so a replaced character is not mapped a second time.
        if (pair[0] == byte) c = static_cast<char>(pair[1]);
      }
    }
  }
}

std::string LowerCased(std::string_view text) {
  std::string lowered(text);
  LowerCaseInPlace(lowered);
  return lowered;
}

int32_t TextToLong(std::string_view text) {
  return static_cast<int32_t>(ReadNumber<uint32_t>(text));
}

int16_t TextToInt(std::string_view text) {
  // The value wraps at 16 bits: "40000" gives -25536.
  return static_cast<int16_t>(ReadNumber<uint16_t>(text));
}

int16_t RemoveChars(std::string& text, std::string_view set) {
  size_t n = text.size();
  if (text.empty() || set.empty()) return static_cast<int16_t>(n);
  // Each pass packs the kept characters to the front and shortens n for the next. Removing "a"
  // from "banana" returns 3 and leaves "bnnana" in the buffer.
  for (char unwanted : set) {
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
      if (text[i] != unwanted) text[kept++] = text[i];
    }
    n = kept;
  }
  return static_cast<int16_t>(n);
}

int16_t TrimInPlace(std::string& text, int mode) {
  size_t n = text.size();
  // The leading blanks go first, so that the trailing pass looks at the moved characters: "  ab "
  // with mode 3 has n = 3 after the move and returns 2.
  if (mode & 1) {
    size_t first = 0;
    while (first < n && IsBlank(text[first])) ++first;
    if (first == n) return 0;
    if (first > 0) std::memmove(text.data(), text.data() + first, n - first);
    n -= first;
  }
  if (mode & 2) {
    while (n > 0 && IsBlank(text[n - 1])) --n;
  }
  return static_cast<int16_t>(n);
}

void ProperCase(std::string& text) {
  bool inWord = false;
  for (char& c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (IsUpper(byte) || IsLower(byte)) {
      bool upper = IsUpper(byte);
      if (!inWord && !upper) c = static_cast<char>(byte - 32);
      if (inWord && upper) c = static_cast<char>(byte + 32);
      inWord = true;
    } else {
      // A digit keeps the word going, so "3rd" stays as it is; any other byte ends it, so
      // "o'brien" becomes "O'Brien".
      inWord = IsDigit(byte);
    }
  }
}

void ReverseInPlace(std::string& text) {
  std::reverse(text.begin(), text.end());
}
