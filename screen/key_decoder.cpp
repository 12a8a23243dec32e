#include "screen/key_decoder.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "screen/keys.h"
#include "util/cp437.h"

namespace {

constexpr char kEsc = '\x1b';

// Numbers past any key's are held here, so that no run of digits can overflow.
constexpr int kNumberCeiling = 1000;

std::string FunctionKey(int n) {
  constexpr uint8_t kScans[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
  return ExtendedKey(kScans[n - 1]);
}

// ESC [ n ~ (rxvt ends shifted and control forms with $, ^ or @).
std::string NumberedKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return KeyHome;
    case 2:
      return KeyInsert;
    case 3:
      return KeyDelete;
    case 4:
    case 8:
      return KeyEnd;
    case 5:
      return KeyPgUp;
    case 6:
      return KeyPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(n - 11);
    case 23:
    case 24:
      return FunctionKey(n - 12);
  }
  return {};
}

// ESC [ letter or ESC O letter, modifiers ignored.
std::string LetterKey(char final) {
  switch (final) {
    case 'A':
      return KeyUp;
    case 'B':
      return KeyDown;
    case 'C':
      return KeyRight;
    case 'D':
      return KeyLeft;
    case 'H':
      return KeyHome;
    case 'F':
      return KeyEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final - 'P' + 1);
    case 'Z':
      return KeyShiftTab;
  }
  return {};
}

// The numeric keypad in application mode, ESC O j .. ESC O y, and its Enter.
std::string KeypadKey(char final) {
  constexpr char kKeypad[] = "*+,-./0123456789";
  if (final == 'M') return KeyEnter;
  if (final >= 'j' && final <= 'y') return std::string(1, kKeypad[final - 'j']);
  return LetterKey(final);
}

bool IsParameter(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool IsIntermediate(char c) {
  return c >= 0x20 && c <= 0x2F && c != '$';
}
bool IsFinal(char c) {
  return (c >= 0x40 && c <= 0x7E) || c == '$';
}

int FirstNumber(const std::string& bytes, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from; i < to && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
    n = std::min(n * 10 + (bytes[i] - '0'), kNumberCeiling);
  }
  return n;
}

// Length of the escape sequence at the front of bytes, 0 while it is unfinished.
size_t ControlSequence(const std::string& bytes, std::string& key) {
  if (bytes.size() < 3) return 0;
  if (bytes[2] == '[') {
    // Linux console F1-F5: ESC [ [ A .. E.
    if (bytes.size() < 4) return 0;
    char final = bytes[3];
    if (final >= 'A' && final <= 'E') key = FunctionKey(final - 'A' + 1);
    return 4;
  }
  size_t i = 2;
  while (i < bytes.size() && IsParameter(bytes[i])) ++i;
  while (i < bytes.size() && IsIntermediate(bytes[i])) ++i;
  if (i == bytes.size()) return 0;
  char final = bytes[i];
  if (!IsFinal(final)) return i;  // broken off: drop what came so far
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    key = NumberedKey(FirstNumber(bytes, 2, i));
  } else {
    key = LetterKey(final);
  }
  return i + 1;
}

size_t SingleShift(const std::string& bytes, std::string& key) {
  size_t i = 2;
  while (i < bytes.size() && IsParameter(bytes[i])) ++i;
  if (i == bytes.size()) return 0;
  key = KeypadKey(bytes[i]);
  return i + 1;
}

const std::unordered_map<char32_t, char>& UnicodeToCp437() {
  static const std::unordered_map<char32_t, char> table = [] {
    std::unordered_map<char32_t, char> map;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      map.emplace(Cp437ToUnicode(static_cast<unsigned char>(byte)), static_cast<char>(byte));
    }
    return map;
  }();
  return table;
}

// A UTF-8 character at the front of bytes: its length, 0 while unfinished; key is its code
// page byte if it has one.
size_t Utf8Character(const std::string& bytes, bool noMoreBytes, std::string& key) {
  auto lead = static_cast<unsigned char>(bytes[0]);
  size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 1;
  if (length == 1) return 1;
  char32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return noMoreBytes ? i : 0;
    auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return i;
    code = (code << 6) | (next & 0x3F);
  }
  auto found = UnicodeToCp437().find(code);
  if (found != UnicodeToCp437().end()) key = std::string(1, found->second);
  return length;
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Alt with a letter, as the PC keyboard gives it: code 0 and the letter key's scan code.
std::string AltKey(char letter) {
  constexpr uint8_t kScans[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return ExtendedKey(kScans[(letter | 0x20) - 'a']);
}

std::string PlainKey(char byte) {
  switch (byte) {
    case 0x7F:
    case '\b':
      return "\b";
    case '\n':
    case '\r':
      return KeyEnter;
    case '\0':
      return KeyCtrlAt;
  }
  return std::string(1, byte);
}

}  // namespace

bool TakeKey(std::string& bytes, bool utf8, bool noMoreBytes, std::string& key) {
  key.clear();
  if (bytes.empty()) return false;
  size_t length = 1;
  if (bytes[0] == kEsc) {
    if (bytes.size() >= 2 && bytes[1] == '[') {
      length = ControlSequence(bytes, key);
    } else if (bytes.size() >= 2 && bytes[1] == 'O') {
      length = SingleShift(bytes, key);
      if (length == 0 && noMoreBytes && bytes.size() == 2) {
        length = 2;  // Alt-Shift-O: the start of a sequence that never went on
        key = AltKey('O');
      }
    } else if (bytes.size() >= 2 && IsAsciiLetter(bytes[1])) {
      length = 2;  // the terminal's Alt: Esc and the letter at once
      key = AltKey(bytes[1]);
    } else if (bytes.size() == 1) {
      length = 0;
    }
    if (length == 0) {
      if (!noMoreBytes) return false;
      length = 1;  // the Esc key, what followed it comes as keys of its own
    }
    if (length == 1) key = KeyEsc;
  } else if (static_cast<unsigned char>(bytes[0]) >= 0x80) {
    if (utf8) length = Utf8Character(bytes, noMoreBytes, key);
    if (length == 0) return false;
  } else {
    key = PlainKey(bytes[0]);
  }
  bytes.erase(0, length);
  return true;
}
