/*
 * Checks how CP437 bytes become Unicode glyphs, UTF-8 and plain ASCII, first on chosen bytes, then
 * over the whole range of bytes. The C library's own converter serves as a second opinion where it
 * knows CP437. The last test switches the locale of the process and puts it back to "C".
 */
#include "util/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <set>
#include <string>

namespace {

std::string AllBytes() {
  std::string text;
  // The counter is an int because an unsigned char never reaches 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
  return text;
}

TEST(Cp437, ShowsPcGlyphs) {
  const std::pair<unsigned char, char32_t> cases[] = {
      {0x00, U' '},      {0xFF, U' '},      {0x20, U' '},      {0x01, U'\u263A'}, {0x1F, U'\u25BC'},
      {0x7F, U'\u2302'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xBA, U'\u2551'}, {0xFE, U'\u25A0'},
      {0xB0, U'\u2591'}, {0x80, U'\u00C7'}, {0xE1, U'\u00DF'}, {'A', U'A'},       {'~', U'~'},
  };
  for (const auto& [byte, glyph] : cases) EXPECT_EQ(Cp437ToUnicode(byte), glyph) << int(byte);
}

TEST(Cp437, EveryByteButTheBlanksHasItsOwnVisibleGlyph) {
  std::set<char32_t> glyphs;
  // Bytes 0 and 255 are both blanks and would collide. The other 254 must give 254 different
  // glyphs.
  for (int b = 1; b < 255; ++b) {
    char32_t glyph = Cp437ToUnicode(static_cast<unsigned char>(b));
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << b;
    glyphs.insert(glyph);
  }
  EXPECT_EQ(glyphs.size(), 254u);
}

// glibc's converter agrees with the PC on every byte that is not a control code there.
TEST(Cp437, AgreesWithIconvOnPrintableBytes) {
  iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter";
  // Stops before 0xFF, which iconv turns into a no-break space and this table into an ordinary
  // blank.
  for (int b = 0x20; b < 0xFF; ++b) {
    if (b == 0x7F) continue;
    char in = static_cast<char>(b);
    char out[8] = {};
    char* inPtr = &in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    ASSERT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
    // iconv has moved outPtr past the last byte written, so out to outPtr is exactly the converted
    // glyph.
    EXPECT_EQ(Cp437ToUtf8(std::string(1, in)), std::string(out, outPtr)) << b;
  }
  iconv_close(converter);
}

TEST(Cp437, EncodesMixedTextAsUtf8) {
  // A, a window corner and edge, e acute, the smiley, 0x00 as a blank, z.
  const std::string text("A\xC9\xCD\xBB\x82\x01\x00z", 8);
  EXPECT_EQ(Cp437ToUtf8(text), "A\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xC3\xA9\xE2\x98\xBA z");
  EXPECT_EQ(Cp437ToUtf8(""), "");
}

TEST(Cp437, AsciiFallbackIsPrintableAscii) {
  std::string ascii = Cp437ToAsciiText(AllBytes());
  ASSERT_EQ(ascii.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    unsigned char c = static_cast<unsigned char>(ascii[b]);
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
    EXPECT_EQ(Cp437ToAscii(static_cast<unsigned char>(b)), ascii[b]);
  }
  EXPECT_EQ(Cp437ToAsciiText("Az 9"), "Az 9");
  // The length is given because the text contains a zero byte, which would otherwise end it.
  EXPECT_EQ(Cp437ToAsciiText(std::string("\xC9\xCD\xBB\xBA\x82\x00\xFF", 7)), "+-+|e  ");
}

TEST(Cp437, RecognisesUtf8Locale) {
  ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  EXPECT_FALSE(LocaleIsUtf8());
  // The system may lack this locale; setlocale then returns null and leaves the locale as it was.
  if (setlocale(LC_ALL, "C.UTF-8") != nullptr) {
    EXPECT_TRUE(LocaleIsUtf8());
  }
  setlocale(LC_ALL, "C");
}

}  // namespace
