#pragma once
// Code page 437 as the PC screen shows it, for output to a terminal.
#include <string>
#include <string_view>

// The glyph of a byte; 0x00 and 0xFF are shown as blanks, 0x01-0x1F and 0x7F as their PC glyphs.
char32_t Cp437ToUnicode(unsigned char byte);
std::string Cp437ToUtf8(std::string_view text);
// For terminals that are not UTF-8: the nearest ASCII character.
char Cp437ToAscii(unsigned char byte);
std::string Cp437ToAsciiText(std::string_view text);
// Whether the C library's current locale speaks UTF-8 (after setlocale(LC_ALL, "")).
bool LocaleIsUtf8();
