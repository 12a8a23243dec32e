#pragma once
// Waits counted in display retraces, the pacing unit of the screen effects.
#include <cstdint>

// One retrace start stands for one line period of a 31.47 kHz display.
inline constexpr double kRetraceSeconds = 1.0 / 31470.0;
// The retrace starts of a RetracePause count: (count + 1) x 25, none for 0 or less.
int32_t RetraceStartsOfPause(int16_t count);
// Waits RetraceStartsOfPause(count) retrace starts of real time; count 0 returns at once.
void RetracePause(int16_t count);
// Waits the given number of retrace starts of real time.
void RetraceWait(int32_t retraceStarts);
