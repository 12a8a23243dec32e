#pragma once
// Key texts: one character for an ordinary key, code 0 and the PC scan code for an extended key.
#include <cstdint>
#include <string>

inline std::string ExtendedKey(uint8_t scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

inline const std::string KeyEsc = "\x1b";
inline const std::string KeyEnter = "\r";
inline const std::string KeySpace = " ";
inline const std::string KeyBackspace = "\b";
inline const std::string KeyShiftTab = ExtendedKey(15);
// Ctrl-@ (a zero byte) as the PC keyboard gives it.
inline const std::string KeyCtrlAt = ExtendedKey(3);
inline const std::string KeyUp = ExtendedKey(72);
inline const std::string KeyDown = ExtendedKey(80);
inline const std::string KeyLeft = ExtendedKey(75);
inline const std::string KeyRight = ExtendedKey(77);
inline const std::string KeyPgUp = ExtendedKey(73);
inline const std::string KeyPgDn = ExtendedKey(81);
inline const std::string KeyHome = ExtendedKey(71);
inline const std::string KeyEnd = ExtendedKey(79);
inline const std::string KeyInsert = ExtendedKey(82);
inline const std::string KeyDelete = ExtendedKey(83);
inline const std::string KeyF2 = ExtendedKey(60);
inline const std::string KeyF3 = ExtendedKey(61);
inline const std::string KeyF4 = ExtendedKey(62);
inline const std::string KeyF5 = ExtendedKey(63);
inline const std::string HotAdd = "A";
inline const std::string HotEdit = "E";
inline const std::string HotDelete = "D";

// The key waiting, or an empty text when there is none. A caller that polls again after an
// empty answer waits in the terminal's input wait until a key comes, so polling loops neither
// spin nor wake while nothing happens.
std::string ReadKey();

// Polls ReadKey until a key comes and returns it with an ASCII letter in upper case. Empty
// only when no terminal is attached, where no key can ever come.
std::string WaitKeyUpper();
