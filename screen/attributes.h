#pragma once
// Attribute bytes: foreground in bits 0-3, background in bits 4-6, blink in bit 7.
#include <cstdint>

// fg 0-31 (16-31 blinking), bg 0-15 (8-15 set the blink bit too).
int16_t MakeAttr(int16_t fg, int16_t bg);
void MakeAttr(int16_t fg, int16_t bg, int16_t& attribute);
// fg comes back as 16-31 when the blink bit is set.
void SplitAttr(int16_t attribute, int16_t& fg, int16_t& bg);
