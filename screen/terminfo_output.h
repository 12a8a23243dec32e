#pragma once
// What a terminal's terminfo entry says it can do, as the bytes to send: colours, attributes,
// cursor moves and erases. Parametrised strings are worked out on first use and kept.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct term;

// A cell's look on the terminal: ANSI colour numbers, -1 for the terminal's own colour.
struct Pen {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

class TerminfoOutput {
 public:
  // The entry of termName (null: $TERM) for the terminal on fd. Null when it is unknown or
  // cannot address the cursor.
  static std::unique_ptr<TerminfoOutput> Load(const char* termName, int fd);
  ~TerminfoOutput();
  TerminfoOutput(const TerminfoOutput&) = delete;
  TerminfoOutput& operator=(const TerminfoOutput&) = delete;

  int colours() const { return colours_; }
  // Erasing leaves the current background colour (back colour erase).
  bool erasesInColour() const { return bce_; }
  // Writing the bottom right cell scrolls the screen, unless auto margins are turned off.
  bool lastCellScrolls() const { return lastCellScrolls_; }

  // Set once the terminal's output modes no longer turn a line feed into CR LF.
  void SetLineFeedKeepsColumn(bool keeps) { lineFeedKeepsColumn_ = keeps; }

  // Fixed strings; empty when the terminal has none.
  const std::string& Plain() const { return sgr0_; }
  const std::string& Clear() const { return clear_; }
  const std::string& EraseToLineEnd() const { return el_; }
  const std::string& HideCursor() const { return civis_; }
  const std::string& ShowCursor() const { return cnorm_; }
  const std::string& Bell() const { return bel_; }
  const std::string& AutoMarginsOff() const { return rmam_; }
  const std::string& AutoMarginsOn() const { return smam_; }

  // Appends the change from the pen in force (none known: from) to want, as few bytes as the
  // terminal allows: one SGR where the terminal's sequences are ANSI ones.
  void ChangePen(std::string& out, const Pen* from, const Pen& want);
  // The cursor to (row, col), both from 0: the shortest of the terminal's ways from where it
  // stands (known) or the absolute move.
  void MoveCursor(std::string& out, bool known, int fromRow, int fromCol, int row, int col);
  // The absolute move alone.
  const std::string& CursorAt(int row, int col);
  // Moves rows top to bottom (from 0) up by one line (up) or down by one, the line that comes
  // in blank, through a scroll region that is then set back to the whole terminal of
  // terminalRows. Where the cursor then stands is not known. False when the terminal cannot.
  bool ScrollRows(std::string& out, int top, int bottom, bool up, int terminalRows);
  // The scroll region set to the whole terminal of terminalRows rows; empty when it has none.
  const std::string& WholeScrollRegion(int terminalRows) {
    return Parametrised(kCsr, 0, terminalRows - 1);
  }
  // Erases count cells from the cursor on, the cursor staying; empty when it cannot.
  const std::string& EraseCells(int count);

 private:
  enum Param { kCup, kHpa, kVpa, kCuf, kCub, kCud, kCuu, kEch, kSetaf, kSetab, kCsr, kParams };
  // A parametrised string whose length follows from its parameters: literal bytes, %i and
  // %p1/%p2 printed with %d, without padding, as most terminals' moves are.
  struct LengthForm {
    bool plain = false;
    size_t literal = 0, firstCount = 0, secondCount = 0;
    int increment = 0;
  };
  // One part of a cursor move, not yet built.
  struct MovePart {
    enum Kind { kNone, kParametrised, kRepeated, kReturnForward } kind = kNone;
    Param param = kCup;
    int value = 0;
    const std::string* fixed = nullptr;  // of kRepeated
    int times = 0;
  };
  TerminfoOutput() = default;
  const std::string& Parametrised(Param which, int first, int second = 0);
  size_t ParametrisedLength(Param which, int first, int second = 0);
  size_t PartLength(const MovePart& part);  // 0: the terminal cannot
  void AppendPart(std::string& out, const MovePart& part);
  std::string Expand(const char* value) const;

  term* entry_ = nullptr;
  int colours_ = 0;
  bool bce_ = false;
  bool lastCellScrolls_ = false;
  bool lineFeedKeepsColumn_ = false;
  std::string sgr0_, clear_, el_, civis_, cnorm_, bel_, rmam_, smam_, bold_, blink_, rev_;
  std::string cr_, cud1_, cuu1_, cuf1_, cub1_, ind_, ri_;
  std::array<const char*, kParams> raw_{};
  std::array<LengthForm, kParams> forms_{};
  // The expansions made so far, by string and parameters.
  std::unordered_map<uint32_t, std::string> cache_;
};
