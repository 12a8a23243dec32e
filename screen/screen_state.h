#pragma once
// The program's one text screen: the colour adapter's memory, the cursor, the console colour,
// and the terminal that shows them.
#include <array>
#include <cstdint>

#include "screen/terminal.h"

// The BIOS data area as the routines read it: an 80-column colour adapter, 4096-byte pages.
inline constexpr int kBiosColumns = 80;
inline constexpr int kBiosPageBytes = 4096;
inline constexpr int kVideoPages = 8;
inline constexpr int kVideoBytes = kBiosPageBytes * kVideoPages;

// The pacing of a running effect: retrace starts counted from its start on the terminal clock.
struct EffectPacing {
  bool running = false;
  Instant start;
  int64_t retraceStarts = 0;
  Instant nextFrame;
};

struct ScreenState {
  std::array<uint8_t, kVideoBytes> video;
  // Cells of page 0 written by the console while it used the terminal's default colours.
  DefaultColourMarks defaultColours;
  bool useTerminalDefault;
  CursorState cursor;
  // A character went into column 80: the next one starts a new row (a line end just ends it).
  bool wrapPending;
  int16_t fg;
  int16_t bg;
  // The cells or the cursor differ from what the terminal was last given.
  bool changed;
  bool lastPollEmpty;
  EffectPacing pacing;
  Terminal* terminal;
};

extern ScreenState screenState;

// Blank cells in light grey on black on every page, cursor shown at (1, 1), colour 7 on 0;
// the terminal (or none) shows the screen from now on.
void AttachTerminal(Terminal* terminal);

// Video memory by byte offset from the start of page 0; offsets outside it are ignored. A
// cell of page 0 so written is shown in its attribute's colours.
void PokeVideo(int32_t offset, uint8_t value);
// A whole cell written by the console, at the offset of its character byte: marked for the
// terminal's default colours while the console uses them.
void PokeConsoleCell(int32_t offset, uint8_t character, uint8_t attribute);
uint8_t PeekVideo(int32_t offset);
// Offset of the character byte of a page 0 cell.
int32_t CellOffset(int16_t row, int16_t col);
void MarkScreenChanged();

// Hands the cells and cursor to the terminal now, or only when they changed.
void PresentScreen();
void FlushScreen();
