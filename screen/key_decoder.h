#pragma once
// Turns the bytes that terminals send for keys into key texts, reading the escape sequences of
// xterm, tmux and screen, rxvt and the Linux console alike, whatever the terminal claims to be.
#include <string>

// Takes the first key off the front of bytes into key. Returns false when bytes is empty or
// holds only the start of an escape sequence that more bytes may still complete; once
// noMoreBytes is set (the escape delay has passed) such a start gives the Esc key alone.
// Returns true with an empty key for bytes that mean no PC key; they are dropped.
// Backspace (127 or 8) gives 8, Enter (13 or 10) gives 13; Esc followed at once by an ASCII
// letter is Alt with that letter (code 0 and the letter key's scan code); with utf8, characters
// of code page 437 typed as UTF-8 give their code page byte. Any bytes at all are taken safely.
bool TakeKey(std::string& bytes, bool utf8, bool noMoreBytes, std::string& key);
