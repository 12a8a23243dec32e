#pragma once
// The bytes of one frame: only the cells whose look differs from what the terminal shows, and
// within a row only the changed spans; the pen changed only where it differs, a cursor move
// only where the text cannot simply go on, erases only where they leave the right colour.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "screen/terminal.h"
#include "screen/terminfo_output.h"

// How the PC's cells look on this terminal.
struct CellLooks {
  // 0 (attributes only), 8 (bright foregrounds in bold) or 16.
  int colours = 0;
  // Per code page 437 byte: the bytes of its glyph, and the first byte with the same glyph.
  std::array<std::string, 256> glyphs;
  std::array<uint8_t, 256> sameGlyph{};
  // Per attribute byte.
  std::array<Pen, 256> pens{};
};

// Glyphs in UTF-8 (single-width ones only) or ASCII; colours as the terminal has them.
CellLooks MakeCellLooks(bool utf8, int terminalColours);
Pen PenOf(const CellLooks& looks, uint8_t attribute, bool defaultColours);
// The pen of an attribute on a terminal of 0, 8 or 16 colours.
Pen AttributePen(int colours, uint8_t attribute);

// What stands on the terminal, as far as the program knows.
struct ShownScreen {
  // Unknown until the first frame, which clears the screen first.
  bool valid = false;
  std::array<uint8_t, kScreenCells> glyphs{};
  std::array<Pen, kScreenCells> pens{};
  bool penKnown = false;
  Pen pen;
  bool cursorKnown = false;
  int row = 0;
  int col = 0;
  int visibility = -1;
};

// The usual 80x24 terminal shows every screen whole without row 24, which on every screen
// holds only the title frame's two sides: the terminal rows that show the model, 25 or 24.
int ShownRows(int terminalRows);
// The model row (from 1) that a terminal row (from 0) shows, and the terminal row of a model
// row; row 24 of a 24-row terminal takes the place of row 25, for the cursor.
int ModelRowShownAt(int terminalRow, int shownRows);
int TerminalRowOf(int modelRow, int shownRows);

// Appends what turns shown into the model's cells and cursor, and notes it in shown. Rows
// that moved up or down by one line are moved by the terminal (of terminalRows rows; on 24,
// the model's row 24 is left out).
void ComposeFrame(std::string& out, TerminfoOutput& terminal, const CellLooks& looks,
                  std::span<const uint8_t, kScreenBytes> cells,
                  const DefaultColourMarks& defaultColours, CursorState cursor, ShownScreen& shown,
                  int terminalRows = kScreenRows);
// A cleared screen in plain colours with text at the top left and the cursor hidden.
void ComposeMessage(std::string& out, TerminfoOutput& terminal, std::string_view text,
                    ShownScreen& shown);
