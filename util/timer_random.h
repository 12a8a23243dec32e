#pragma once
// A random source as the PC's interval timer gave one: the count of a fast-running clock.
#include <cstdint>

// 0 .. n-1 from a fast-changing source; n itself for n <= 0.
int16_t TimerRandom(int16_t n);
