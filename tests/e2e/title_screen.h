#pragma once
// The launcher's title screen layout, for the test program and the benchmarks.

// Yellow on blue, a double frame round the whole screen, the product line on its top edge.
void ShowDemoTitleScreen();
