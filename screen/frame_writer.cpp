#include "screen/frame_writer.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/cp437.h"
#include "util/pc_colors.h"

namespace {

// Where the frame is being written: the model, the terminal and what it shows.
struct Writing {
  std::string& out;
  TerminfoOutput& terminal;
  const CellLooks& looks;
  ShownScreen& shown;
  // The terminal rows that show the model: 25, or 24 without the model's row 24.
  int rows;
  // The model's cells as they are to look, by terminal row.
  std::array<uint8_t, kScreenCells> glyphs;
  std::array<Pen, kScreenCells> pens;
};

uint8_t GlyphAt(const Writing& w, int index) {
  return w.glyphs[index];
}

const Pen& PenAt(const Writing& w, int index) {
  return w.pens[index];
}

bool LooksRight(const Writing& w, int index) {
  return w.shown.glyphs[index] == GlyphAt(w, index) && w.shown.pens[index] == PenAt(w, index);
}

void UsePen(Writing& w, const Pen& pen) {
  if (w.shown.penKnown && w.shown.pen == pen) return;
  w.terminal.ChangePen(w.out, w.shown.penKnown ? &w.shown.pen : nullptr, pen);
  w.shown.pen = pen;
  w.shown.penKnown = true;
}

// After the last column the terminal's cursor stands in a place that terminals disagree on.
void Advance(ShownScreen& shown) {
  if (++shown.col >= kScreenColumns) shown.cursorKnown = false;
}

// What takes the cursor to (row, col): a move, or the cells in between written again where
// they already look right in the pen in force and that costs fewer bytes.
std::string MoveBytes(const Writing& w, int row, int col) {
  const ShownScreen& shown = w.shown;
  std::string move;
  if (shown.cursorKnown && shown.row == row && shown.col == col) return move;
  w.terminal.MoveCursor(move, shown.cursorKnown, shown.row, shown.col, row, col);
  if (shown.cursorKnown && shown.row == row && shown.col < col && shown.penKnown) {
    std::string bridge;
    bool samePen = true;
    for (int c = shown.col; c < col && samePen && bridge.size() <= move.size(); ++c) {
      int index = row * kScreenColumns + c;
      samePen = shown.pens[index] == shown.pen;
      bridge += w.looks.glyphs[shown.glyphs[index]];
    }
    if (samePen && bridge.size() <= move.size()) move = bridge;
  }
  return move;
}

void GoTo(Writing& w, int row, int col) {
  w.out += MoveBytes(w, row, col);
  w.shown.cursorKnown = true;
  w.shown.row = row;
  w.shown.col = col;
}

void WriteCell(Writing& w, int index) {
  int row = index / kScreenColumns;
  int col = index % kScreenColumns;
  ShownScreen& shown = w.shown;
  shown.glyphs[index] = GlyphAt(w, index);
  shown.pens[index] = PenAt(w, index);
  bool scrolls = row == w.rows - 1 && col == kScreenColumns - 1 && w.terminal.lastCellScrolls();
  if (scrolls && w.terminal.AutoMarginsOff().empty()) return;  // left as it was
  GoTo(w, row, col);
  UsePen(w, shown.pens[index]);
  if (scrolls) w.out += w.terminal.AutoMarginsOff();
  w.out += w.looks.glyphs[shown.glyphs[index]];
  if (scrolls) w.out += w.terminal.AutoMarginsOn();
  Advance(shown);
}

// Erasing gives blanks in the pen's background and nothing else.
bool Erasable(const Writing& w, int index) {
  Pen pen = PenAt(w, index);
  if (GlyphAt(w, index) != w.looks.sameGlyph[' '] || pen.bold || pen.blink || pen.reverse) {
    return false;
  }
  return pen == Pen{} || w.terminal.erasesInColour();
}

// From a changed blank at index: the blanks of its pen that erasing would set, as a count of
// cells, and how many of them needed writing. Erases when that costs fewer bytes.
bool TryErase(Writing& w, int index) {
  if (!Erasable(w, index)) return false;
  int row = index / kScreenColumns;
  int rowEnd = (row + 1) * kScreenColumns;
  Pen pen = PenAt(w, index);
  int end = index;
  int changed = 0;
  while (end < rowEnd && Erasable(w, end) && PenAt(w, end) == pen) {
    if (!LooksRight(w, end)) ++changed;
    ++end;
  }
  std::string erase = end == rowEnd ? w.terminal.EraseToLineEnd() : std::string();
  // An erase in the middle of a row also costs the move past it, about four bytes.
  if (erase.empty() && end - index > 8) erase = w.terminal.EraseCells(end - index);
  size_t cost = erase.size() + (end == rowEnd ? 0 : 4);
  if (erase.empty() || cost >= static_cast<size_t>(changed)) return false;
  GoTo(w, row, index % kScreenColumns);
  UsePen(w, pen);
  w.out += erase;
  for (int i = index; i < end; ++i) {
    w.shown.glyphs[i] = GlyphAt(w, i);
    w.shown.pens[i] = pen;
  }
  return true;
}

bool RowShownAs(const Writing& w, int modelRow, int shownRow) {
  for (int c = 0; c < kScreenColumns; ++c) {
    int from = shownRow * kScreenColumns + c;
    int to = modelRow * kScreenColumns + c;
    if (w.shown.glyphs[from] != GlyphAt(w, to) || !(w.shown.pens[from] == PenAt(w, to))) {
      return false;
    }
  }
  return true;
}

// A list that scrolled by a line: the longest run of rows that the terminal shows one line
// lower (up) or higher, and not already where they belong, is moved by the terminal itself.
void ScrollMovedRows(Writing& w, int terminalRows) {
  constexpr int kWorthwhile = 3;
  for (bool up : {true, false}) {
    int step = up ? 1 : -1;
    int bestTop = 0;
    int bestLength = 0;
    for (int top = 0; top < w.rows;) {
      int row = top;
      while (row < w.rows && row + step >= 0 && row + step < w.rows &&
             RowShownAs(w, row, row + step) && !RowShownAs(w, row, row)) {
        ++row;
      }
      if (row - top > bestLength) {
        bestTop = top;
        bestLength = row - top;
      }
      top = row == top ? top + 1 : row;
    }
    if (bestLength < kWorthwhile) continue;
    // The region holds the moved rows and the one they leave behind.
    int regionTop = up ? bestTop : bestTop - 1;
    int regionBottom = up ? bestTop + bestLength : bestTop + bestLength - 1;
    if (!w.terminal.ScrollRows(w.out, regionTop, regionBottom, up, terminalRows)) return;
    ShownScreen& shown = w.shown;
    auto rowStart = [](int row) { return static_cast<ptrdiff_t>(row) * kScreenColumns; };
    if (up) {
      std::copy(shown.glyphs.begin() + rowStart(regionTop + 1),
                shown.glyphs.begin() + rowStart(regionBottom + 1),
                shown.glyphs.begin() + rowStart(regionTop));
      std::copy(shown.pens.begin() + rowStart(regionTop + 1),
                shown.pens.begin() + rowStart(regionBottom + 1),
                shown.pens.begin() + rowStart(regionTop));
    } else {
      std::copy_backward(shown.glyphs.begin() + rowStart(regionTop),
                         shown.glyphs.begin() + rowStart(regionBottom),
                         shown.glyphs.begin() + rowStart(regionBottom + 1));
      std::copy_backward(shown.pens.begin() + rowStart(regionTop),
                         shown.pens.begin() + rowStart(regionBottom),
                         shown.pens.begin() + rowStart(regionBottom + 1));
    }
    // The line that came in is blank in a colour that depends on the terminal: written anew.
    int blank = up ? regionBottom : regionTop;
    std::fill_n(shown.pens.begin() + rowStart(blank), kScreenColumns, Pen{-2, -2});
    shown.cursorKnown = false;
    return;
  }
}

// Cells of one row and one pen that need writing, from first to last.
struct Run {
  int first;
  int last;
};

std::vector<Run> ChangedRuns(const Writing& w) {
  std::vector<Run> runs;
  for (int index = 0; index < w.rows * kScreenColumns; ++index) {
    if (LooksRight(w, index)) continue;
    int last = index;
    while ((last + 1) % kScreenColumns != 0 && !LooksRight(w, last + 1) &&
           PenAt(w, last + 1) == PenAt(w, index)) {
      ++last;
    }
    runs.push_back({index, last});
    index = last;
  }
  return runs;
}

void WriteRun(Writing& w, const Run& run) {
  for (int index = run.first; index <= run.last; ++index) {
    if (LooksRight(w, index)) continue;  // erased with an earlier run
    if (!TryErase(w, index)) WriteCell(w, index);
  }
}

// The bytes before a run's first character: the move and the pen change.
size_t LeadBytes(const Writing& w, const Run& run) {
  std::string pen;
  const Pen& want = PenAt(w, run.first);
  if (!w.shown.penKnown || !(w.shown.pen == want)) {
    w.terminal.ChangePen(pen, w.shown.penKnown ? &w.shown.pen : nullptr, want);
  }
  return pen.size() + MoveBytes(w, run.first / kScreenColumns, run.first % kScreenColumns).size();
}

// A few runs (a bar moved, a number changed) go in the order that costs the fewest bytes of
// moves and pen changes, each chosen as the cheapest from where the last one ended; many runs
// (a new screen) go top to bottom, where the text mostly runs on by itself.
void WriteRuns(Writing& w, std::vector<Run> runs) {
  constexpr size_t kOrderedUpTo = 24;
  if (runs.size() > kOrderedUpTo) {
    for (const Run& run : runs) WriteRun(w, run);
    return;
  }
  while (!runs.empty()) {
    size_t best = 0;
    size_t bestBytes = LeadBytes(w, runs[0]);
    for (size_t i = 1; i < runs.size() && bestBytes > 0; ++i) {
      size_t bytes = LeadBytes(w, runs[i]);
      if (bytes < bestBytes) {
        best = i;
        bestBytes = bytes;
      }
    }
    WriteRun(w, runs[best]);
    runs.erase(runs.begin() + static_cast<ptrdiff_t>(best));
  }
}

void Forget(ShownScreen& shown, TerminfoOutput& terminal, std::string& out) {
  out += terminal.Plain();
  out += terminal.Clear();
  shown.valid = true;
  shown.glyphs.fill(' ');
  shown.pens.fill(Pen{});
  shown.penKnown = true;
  shown.pen = Pen{};
  shown.cursorKnown = true;
  shown.row = 0;
  shown.col = 0;
}

}  // namespace

int ShownRows(int terminalRows) {
  return terminalRows < kScreenRows ? kScreenRows - 1 : kScreenRows;
}

int ModelRowShownAt(int terminalRow, int shownRows) {
  return shownRows < kScreenRows && terminalRow == shownRows - 1 ? kScreenRows : terminalRow + 1;
}

int TerminalRowOf(int modelRow, int shownRows) {
  return std::min(modelRow, shownRows) - 1;
}

CellLooks MakeCellLooks(bool utf8, int terminalColours) {
  CellLooks looks;
  looks.colours = terminalColours >= 16 ? 16 : terminalColours >= 8 ? 8 : 0;
  // Each glyph's first byte, looked up rather than searched for: it runs at every start.
  std::unordered_map<std::string, uint8_t> firstOfGlyph;
  for (int byte = 0; byte < 256; ++byte) {
    auto c = static_cast<unsigned char>(byte);
    bool single = utf8 && wcwidth(static_cast<wchar_t>(Cp437ToUnicode(c))) == 1;
    looks.glyphs[byte] = single ? Cp437ToUtf8(std::string(1, static_cast<char>(c)))
                                : std::string(1, Cp437ToAscii(c));
    looks.pens[byte] = AttributePen(looks.colours, c);
    looks.sameGlyph[byte] = firstOfGlyph.try_emplace(looks.glyphs[byte], c).first->second;
  }
  return looks;
}

Pen PenOf(const CellLooks& looks, uint8_t attribute, bool defaultColours) {
  return defaultColours ? Pen{} : looks.pens[attribute];
}

Pen AttributePen(int colours, uint8_t attribute) {
  Pen pen;
  int fg = attribute & 15;
  int bg = (attribute >> 4) & 7;
  pen.blink = (attribute & 0x80) != 0;
  if (colours == 0) {
    pen.bold = fg >= 8;
    pen.reverse = bg == 7;
  } else if (colours == 16) {
    pen.fg = AnsiColorOfPc(fg);
    pen.bg = AnsiColorOfPc(bg);
  } else {
    pen.bold = fg >= 8;
    pen.fg = AnsiColorOfPc(fg & 7);
    pen.bg = AnsiColorOfPc(bg);
  }
  return pen;
}

void ComposeFrame(std::string& out, TerminfoOutput& terminal, const CellLooks& looks,
                  std::span<const uint8_t, kScreenBytes> cells,
                  const DefaultColourMarks& defaultColours, CursorState cursor, ShownScreen& shown,
                  int terminalRows) {
  Writing w{out, terminal, looks, shown, ShownRows(terminalRows), {}, {}};
  for (int row = 0; row < w.rows; ++row) {
    int from = (ModelRowShownAt(row, w.rows) - 1) * kScreenColumns;
    for (int c = 0; c < kScreenColumns; ++c) {
      int i = from + c;
      w.glyphs[row * kScreenColumns + c] = looks.sameGlyph[cells[i * 2]];
      w.pens[row * kScreenColumns + c] = defaultColours[i] ? Pen{} : looks.pens[cells[i * 2 + 1]];
    }
  }
  int visibility = cursor.shown ? 1 : 0;
  if (visibility == 0 && shown.visibility != 0) out += terminal.HideCursor();
  if (!shown.valid) {
    Forget(shown, terminal, out);
  } else {
    ScrollMovedRows(w, terminalRows);
  }
  WriteRuns(w, ChangedRuns(w));
  // A terminal that cannot hide the cursor has it parked at the bottom right, out of the text.
  bool parked = visibility == 0 && terminal.HideCursor().empty();
  if (visibility == 1 || parked) {
    int row = parked ? w.rows - 1 : TerminalRowOf(cursor.row, w.rows);
    int col = parked ? kScreenColumns - 1 : cursor.col - 1;
    terminal.MoveCursor(out, shown.cursorKnown, shown.row, shown.col, row, col);
    shown.cursorKnown = true;
    shown.row = row;
    shown.col = col;
    if (visibility == 1 && shown.visibility != 1) out += terminal.ShowCursor();
  }
  shown.visibility = visibility;
}

void ComposeMessage(std::string& out, TerminfoOutput& terminal, std::string_view text,
                    ShownScreen& shown) {
  out += terminal.HideCursor();
  Forget(shown, terminal, out);
  out += text;
  shown.valid = false;
  shown.cursorKnown = false;
  shown.visibility = 0;
}
