/*
 * Pins down the byte-level rules of the text helpers, mostly through tables of input and expected
 * result. Positions are counted from 1, so 0 is free to mean "not found". Some helpers return a
 * new string, others change the caller's string, which is why those tests work on a copy of the
 * table's text. RemoveChars and TrimInPlace leave the string's size alone and return how many
 * leading bytes count. High bytes are code page 437 letters, and which of them change case differs
 * between the helpers.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>

namespace {

TEST(Extract, FindsFieldsByDelimiter) {
  struct Case {
    std::string text, delimiter;
    int16_t field, start, length;
  };
  // In "a::b::c" the third field starts at 7, since each delimiter takes two positions. An empty
  // field, as in "a==b", also has length 0, so length alone does not tell it from a field past the
  // end.
  const Case cases[] = {
      {"a=b", "=", 2, 3, 1},
      {"a=b=c", "=", 2, 3, 1},
      {"a=b=c", "=", 3, 5, 1},
      {"a=b=c", "=", 1, 1, 1},
      {"abc", "=", 1, 1, 3},
      {"a::b::c", "::", 3, 7, 1},
      {"a::b::c", "::", 2, 4, 1},
      {"a==b", "=", 2, 3, 0},
      {"a=", "=", 2, 3, 0},
      {"", "=", 1, 1, 0},
      {"temp=c:\\tmp", "=", 2, 6, 6},
      // Past the last field: length 0, start just after the last delimiter found.
      {"a=b=c", "=", 4, 5, 0},
      {"abc", "=", 2, 1, 0},
      {"", "=", 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " field " + std::to_string(c.field));
    Field f = EXTRACT(c.text, c.delimiter, c.field);
    EXPECT_EQ(f.start, c.start);
    EXPECT_EQ(f.length, c.length);
  }
}

// Field numbers below 1 and an empty delimiter are told apart from an empty or absent field by -1
// instead of 0. The start is left unchecked here.
TEST(Extract, ImpossibleRequestsGiveLengthMinusOne) {
  EXPECT_EQ(EXTRACT("a=b", "=", 0).length, -1);
  EXPECT_EQ(EXTRACT("a=b", "=", -3).length, -1);
  EXPECT_EQ(EXTRACT("a=b", "", 1).length, -1);
}

TEST(NameCase, ProperCasesAndRomanSuffixesOfLongNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"JOHN SMITH III", "John Smith III"},
      {"henry ford ii", "Henry Ford II"},
      {"a b iv", "A B IV"},
      {"smith iii", "Smith Iii"},  // two words: no suffix rule
      {"mary o'neil-jones", "Mary O'Neil-Jones"},
      {"louis xiv", "Louis Xiv"},
      {"louis the xiv", "Louis The Xiv"},  // not one of the three suffixes
      {"JOHN SMITH JR", "John Smith Jr"},
      {"iii", "Iii"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(NAMECAS2(text), expected) << text;
}

TEST(Replace, ReplacesEveryOccurrenceAfterTheInsertedText) {
  struct Case {
    std::string text, oldText, newText, result;
    bool replaced, bad;
  };
  // Inserted text is not searched again: "aaa" with "a" made "aa" gives six letters and stops.
  // Replacing "b" by "b" reports false although "b" occurs, and an empty search text sets bad and
  // leaves the text alone.
  const Case cases[] = {
      {"a\\b\\", "\\", " -q ", "a -q b -q ", true, false},
      {"aaa", "a", "aa", "aaaaaa", true, false},
      {"abcabc", "bc", "", "aa", true, false},
      {"xabx", "ab", "abab", "xababx", true, false},
      {"abc", "b", "b", "abc", false, false},
      {"abc", "x", "y", "abc", false, false},
      {"ABC", "b", "x", "ABC", false, false},  // exact comparison
      {"", "a", "b", "", false, false},
      {"abc", "", "x", "abc", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.oldText + " / " + c.newText);
    std::string text = c.text;
    // Both flags start out wrong, so the test fails if the call leaves either of them unwritten.
    bool replaced = !c.replaced;
    bool bad = !c.bad;
    REPLACST(text, c.oldText, c.newText, replaced, bad);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(bad, c.bad);
  }
}

TEST(Search, IgnoresAsciiCaseAndOuterSpacesOfPattern) {
  struct Case {
    std::string pattern, text;
    bool found;
  };
  // A pattern that is empty once its outer spaces are gone is found in any text here except the
  // empty one. Inner spaces count: " a b" matches inside "XA BY", but "ab" does not match "a b".
  const Case cases[] = {
      {"-q", "SHROOM -Q", true}, {"  x  ", "ABX", true}, {"Stop", "/sToP", true},
      {" a b", "XA BY", true},   {"", "abc", true},      {"   ", "abc", true},
      {"", "", false},           {"a", "", false},       {"ab", "a b", false},
      {"\tx", "ABX", false},    // only spaces are dropped from the pattern
      {"\x87", "\x80", false},  // accented letters keep their case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SSRCH(c.pattern, c.text), c.found) << '"' << c.pattern << "\" in " << c.text;
  }
}

TEST(Strip, DropsOuterBytesOfCode32OrLess) {
  // 0x7F and 0xFF must stay. Read as a signed char, 0xFF would be -1 and would wrongly fall under
  // the limit of 32.
  const std::pair<std::string, std::string> cases[] = {
      {"\t ab\r", "ab"},      {"", ""},
      {" \x01\x1f ", ""},     {"a b", "a b"},
      {"\x01x\x7f", "x\x7f"}, {"\xff a \xff", "\xff a \xff"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(STRIP2(text), expected);
}

TEST(Strip, HoldsForTextsLongerThanA16BitCount) {
  // These lengths lie around the 16-bit limits. Cut to 16 bits, 65536 would become 0 and 65541
  // would become 5, so a narrow counter would lose nearly the whole text.
  for (size_t length : {32767u, 32768u, 65535u, 65536u, 65541u, 200000u}) {
    std::string core(length, 'j');
    // A blank in the middle shows that trimming stops at the first byte kept from either end.
    core[length / 2] = ' ';
    EXPECT_EQ(STRIP2("  " + core + "\t\r\n"), core) << length;
    EXPECT_EQ(STRIP2(std::string(length, ' ')), "") << length;
  }
}

TEST(ReverseSearch, GivesPositionOfLastOccurrence) {
  struct Case {
    std::string text, pattern;
    int16_t position;
  };
  // Matches may overlap: in "aaa" the last "aa" starts at 2. A pattern longer than the text gives
  // 0.
  const Case cases[] = {
      {"abcabc", "bc", 5}, {"abcabc", "x", 0}, {"A:\\B\\C.DWG", "\\", 5},
      {"aaa", "aa", 2},    {"abc", "abc", 1},  {"abc", "abcd", 0},
      {"", "a", 0},        {"C.DWG", ".", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(RINSTR(c.text, c.pattern), c.position) << c.text;
}

TEST(LowerCase, KnowsAsciiAndSevenAccentedCapitals) {
  // The literals are split after \xe1 because a hex escape takes in every hex digit that follows,
  // so "\xe109" would be one oversized character. Other tables here split theirs for the same
  // reason.
  const std::pair<std::string, std::string> cases[] = {
      {"\x80\x9a\x90", "\x87\x81\x82"},
      {"\x80\x9a\x90\x8e\x8f\x99\xa5", "\x87\x81\x82\x84\x86\x94\xa4"},
      {"\x87\x81\x82\xe1"
       "09",
       "\x87\x81\x82\xe1"
       "09"},                                    // lower case, sharp s, digits
      {"\x92\x9b\xb0\xff", "\x92\x9b\xb0\xff"},  // other high bytes unchanged
      {"AZ az @[`{", "az az @[`{"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    std::string s = text;
    LowerCaseInPlace(s);
    EXPECT_EQ(s, expected);
  }
}

TEST(TextToNumber, LongReadsSignedDecimalWrappingAt32Bits) {
  // Leading blanks are skipped, then one minus sign directly before the digits is accepted; a plus
  // sign ends the number at once and gives 0. Values keep their low 32 bits: 4294967297 is 2^32 +
  // 1 and becomes 1.
  const std::pair<std::string, int32_t> cases[] = {
      {"  -123abc", -123},
      {"", 0},
      {"   ", 0},
      {"4294967297", 1},
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"\t\r42", 42},
      {"12 34", 12},
      {"+5", 0},
      {"- 5", 0},
      {"-", 0},
      {"abc", 0},
      {"\xff"
       "5",
       0},
      {"000123", 123},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextToLong(text), value) << text;
}

TEST(TextToNumber, IntWrapsAt16Bits) {
  // 70000 - 65536 = 4464, and 32768 turns into the lowest 16-bit value.
  const std::pair<std::string, int16_t> cases[] = {
      {"70000", 4464}, {"-70000", -4464}, {"32767", 32767}, {"32768", -32768},
      {"65536", 0},    {"-1", -1},        {"  12x", 12},    {"", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextToInt(text), value) << text;
}

TEST(RemoveChars, KeepsOtherCharactersInOrderAtTheFront) {
  struct Case {
    std::string text, set, kept;
  };
  const Case cases[] = {
      {"a b c", " ", "abc"}, {"banana", "an", "b"}, {"abc", "", "abc"},
      {"", "a", ""},         {"xyz", "q", "xyz"},   {"a-b_c", "_-", "abc"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    int16_t n = RemoveChars(text, c.set);
    // The count must be right before it is used to cut the text below, so a mismatch ends the test
    // here.
    ASSERT_EQ(n, static_cast<int16_t>(c.kept.size())) << c.text;
    EXPECT_EQ(text.substr(0, n), c.kept);
    // The string is not shortened. What stands after the first n bytes is not checked, and callers
    // must go by the count.
    EXPECT_EQ(text.size(), c.text.size());
  }
}

TEST(TrimInPlace, RemovesBlanksByMode) {
  struct Case {
    std::string text;
    int mode;
    std::string kept;
  };
  // Mode 1 trims the front, 2 the end, 3 both and 0 neither. Tabs and carriage returns count as
  // blanks, as the mode 3 case shows.
  const Case cases[] = {
      {"  ab", 1, "ab"},     {"ab  ", 2, "ab"},   {"  ab  ", 1, "ab  "}, {"  ab  ", 2, "  ab"},
      {" \tab\r ", 3, "ab"}, {" ab ", 0, " ab "}, {"   ", 1, ""},        {"   ", 2, ""},
      {"   ", 3, ""},        {"   ", 0, "   "},   {"", 3, ""},           {"a", 3, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " on '" + c.text + "'");
    std::string text = c.text;
    int16_t n = TrimInPlace(text, c.mode);
    ASSERT_EQ(n, static_cast<int16_t>(c.kept.size()));
    EXPECT_EQ(text.substr(0, n), c.kept);
    EXPECT_EQ(text.size(), c.text.size());
  }
}

TEST(ProperCase, CapitalisesFirstLetterOfEachWord) {
  // Apostrophes, hyphens and high bytes start a new word, but digits belong to one: "3RD" becomes
  // "3rd" because its R is not first. Letters after the first are lowered, so "MCDONALD" loses its
  // inner capital.
  const std::pair<std::string, std::string> cases[] = {
      {"o'brien", "O'Brien"},
      {"mary-jane", "Mary-Jane"},
      {"MCDONALD", "Mcdonald"},
      {"3RD", "3rd"},
      {"a1B", "A1b"},
      {"hello  world", "Hello  World"},
      {"\x80"
       "ABC",
       "\x80"
       "Abc"},  // high bytes separate words and stay as they are
      {"ab\x82"
       "cd\xe1",
       "Ab\x82"
       "Cd\xe1"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    std::string s = text;
    ProperCase(s);
    EXPECT_EQ(s, expected);
  }
}

TEST(ReverseInPlace, ReversesAnyLength) {
  // Odd and even lengths are both covered, as the middle byte of an odd one has no partner to swap
  // with.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a", "a"},
      {"ab", "ba"},
      {"abc", "cba"},
      {"a\\b\xff",
       "\xff"
       "b\\a"},
  };
  for (const auto& [text, expected] : cases) {
    std::string s = text;
    ReverseInPlace(s);
    EXPECT_EQ(s, expected);
  }
}

TEST(FixedWidth, FitTextPadsOrCuts) {
  // The result has exactly the width asked for, so width 0 gives an empty text.
  const std::tuple<const char*, size_t, const char*> cases[] = {
      {"abc", 5, "abc  "}, {"abcdef", 3, "abc"}, {"abc", 3, "abc"}, {"", 2, "  "}, {"ab", 0, ""}};
  for (const auto& [text, width, fitted] : cases) EXPECT_EQ(FitText(text, width), fitted) << text;
}

// ASCII letters only: the accented letters of code page 437 keep their case both ways.
TEST(AsciiCase, UpperCaseAndCaseBlindCompare) {
  EXPECT_EQ(UpperAscii("c:\\job-12a.dwg \x87\x80"), "C:\\JOB-12A.DWG \x87\x80");
  EXPECT_EQ(UpperAsciiChar('z'), 'Z');
  // '{' directly follows 'z', so this guards the upper end of the letter range.
  EXPECT_EQ(UpperAsciiChar('{'), '{');
  EXPECT_TRUE(EqualsIgnoringCase("Tarvelin.UID", "TARVELIN.uid"));
  EXPECT_FALSE(EqualsIgnoringCase("\x87", "\x80"));
  EXPECT_FALSE(EqualsIgnoringCase("abc", "abcd"));
  // '@' and '`' differ only in bit 0x20, just as a capital and its small letter do. A comparison
  // that ignored that bit for non-letters would call them equal.
  EXPECT_FALSE(EqualsIgnoringCase("a@", "A`"));
  // Lowering does know the accented capitals, so 0x80 becomes 0x87 here while UpperAscii leaves
  // both alone.
  EXPECT_EQ(LowerCased("MixED \x80"), "mixed \x87");
}

}  // namespace
