#pragma once
// Effects paced by display retraces, timed on the terminal's clock. The model changes at every
// step; the terminal is shown at most 60 times a second, on deadlines counted from the start of
// the effect, so a late frame is caught up rather than slowing the effect down.
#include <cstdint>

// Lets the given number of retrace starts (1/31470 s each) pass before the next step.
void PaceRetraces(int32_t retraceStarts);
// The same for a RetracePause count: (count + 1) x 25 retrace starts, none for 0 or less.
void PaceRetracePause(int16_t count);
// Waits out the effect's remaining time and shows its last state.
void FinishPacing();
