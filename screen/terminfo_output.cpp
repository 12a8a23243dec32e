/*
 * Loads a terminfo entry, expands its fixed strings at once and its parametrised ones on demand,
 * and builds pen changes, scrolls and cursor moves from them. An output owns its entry; as the
 * terminfo library works on one current entry, Expand swaps its own in and puts the former one
 * back. An empty string or a length of 0 means that the terminal cannot do something, and the code
 * then takes another way or reports failure. Lengths for comparing moves come from the form of the
 * raw strings where that is simple, otherwise from the expanded string.
 */
#include "screen/terminfo_output.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <span>

#include "util/terminfo_value.h"

namespace {

// Parameters must stay below this, so that two of them and the string's number pack into one cache
// key without clashes.
constexpr int kStride = 128;

const char* Raw(const char* name) {
  char* value = tigetstr(name);
  return IsUsableCapability(value) ? value : nullptr;
}

bool Flag(const char* name) {
  // tigetflag gives 0 for an absent flag and -1 for a name that is no flag, so only a positive
  // answer counts.
  return tigetflag(name) > 0;
}

// Collects what tputs sends: the string with its padding worked out.
std::string* sink = nullptr;
// tputs passes no context to its output function, so the bytes reach their string through sink,
// which Expand sets for the length of one call; two expansions must not overlap.
int SinkChar(int c) {
  sink->push_back(static_cast<char>(c));
  return c;
}

// ESC [ digits and semicolons m: a select-graphic-rendition that can be merged with another.
bool IsAnsiSgr(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != '\x1b' || bytes[1] != '[' || bytes.back() != 'm') {
    return false;
  }
  return std::all_of(bytes.begin() + 2, bytes.end() - 1,
                     [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

// Appends one piece of a pen change; where both the output's end (from sgrStart) and the piece
// are ANSI SGRs, the piece's parameters join the one already there.
void AppendSgr(std::string& out, size_t& sgrStart, std::string_view piece) {
  if (piece.empty()) return;
  if (sgrStart != std::string::npos && IsAnsiSgr(piece)) {
    // The parameters lie between ESC [ and the final m. With ESC [ 1 m already at the end of out,
    // the piece ESC [ 3 1 m turns it into ESC [ 1 ; 3 1 m.
    std::string_view params = piece.substr(2, piece.size() - 3);
    out.pop_back();
    // An SGR without parameters means 0, which is written out before more are joined: ESC [ m and
    // then ESC [ 1 m become ESC [ 0 ; 1 m.
    if (out.size() == sgrStart + 2) out += '0';
    out += ';';
    out += params.empty() ? std::string_view("0") : params;
    out += 'm';
    return;
  }
  size_t at = out.size();
  out += piece;
  // Only the last sequence of the piece has to be an SGR for later pieces to join it. After ESC (
  // B ESC [ m, sgrStart points at the second escape; a piece ending in anything else stops the
  // merging.
  size_t escape = out.rfind('\x1b');
  sgrStart =
      escape != std::string::npos && escape >= at && IsAnsiSgr(std::string_view(out).substr(escape))
          ? escape
          : std::string::npos;
}

// The length form of a raw parametrised string; not plain where anything else is in it.
template <typename Form>
Form LengthFormOf(const char* raw) {
  Form form;
  // Padding is not sent as it is written, so the length of such a string cannot be counted from
  // its raw bytes.
  if (raw == nullptr || std::strstr(raw, "$<") != nullptr) return form;
  int stack[2], depth = 0;
  for (const char* c = raw; *c != '\0'; ++c) {
    if (*c != '%') {
      ++form.literal;
      continue;
    }
    ++c;
    if (*c == '%') {
      ++form.literal;
    } else if (*c == 'i' && form.increment == 0) {
      form.increment = 1;
    } else if (*c == 'p' && (c[1] == '1' || c[1] == '2') && depth < 2) {
      stack[depth++] = *++c - '0';
    } else if (*c == 'd' && depth > 0) {
      // %d prints the parameter pushed last. ESC [ %i %p1 %d ; %p2 %d H thus gives 4 literal
      // bytes, an increment of 1 and one printing of each parameter.
      ++(stack[--depth] == 1 ? form.firstCount : form.secondCount);
    } else {
      return Form{};
    }
  }
  // A parameter pushed but never printed also makes the form not plain.
  form.plain = depth == 0;
  return form;
}

size_t DecimalDigits(int value) {
  size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

}  // namespace

std::unique_ptr<TerminfoOutput> TerminfoOutput::Load(const char* termName, int fd) {
  int error = 0;
  // With a place given for the error, setupterm returns on failure instead of ending the program.
  if (setupterm(termName, fd, &error) != OK) return nullptr;
  std::unique_ptr<TerminfoOutput> output(new TerminfoOutput());
  // Ownership passes here, so the null return below frees the entry through the destructor.
  output->entry_ = cur_term;
  if (Raw("cup") == nullptr || Flag("hc") || Flag("gn")) return nullptr;
  const char* names[kParams] = {"cup", "hpa", "vpa",   "cuf",   "cub", "cud",
                                "cuu", "ech", "setaf", "setab", "csr"};
  for (int i = 0; i < kParams; ++i) {
    // These pointers lead into the entry's own data and hold only while entry_ lives.
    output->raw_[i] = Raw(names[i]);
    output->forms_[i] = LengthFormOf<LengthForm>(output->raw_[i]);
  }
  struct Fixed {
    std::string* into;
    const char* name;
  };
  TerminfoOutput& o = *output;
  for (const Fixed& fixed : {Fixed{&o.sgr0_, "sgr0"},
                             {&o.clear_, "clear"},
                             {&o.el_, "el"},
                             {&o.civis_, "civis"},
                             {&o.cnorm_, "cnorm"},
                             {&o.bel_, "bel"},
                             {&o.rmam_, "rmam"},
                             {&o.smam_, "smam"},
                             {&o.bold_, "bold"},
                             {&o.blink_, "blink"},
                             {&o.rev_, "rev"},
                             {&o.cr_, "cr"},
                             {&o.cud1_, "cud1"},
                             {&o.cuu1_, "cuu1"},
                             {&o.cuf1_, "cuf1"},
                             {&o.cub1_, "cub1"},
                             {&o.ind_, "ind"},
                             {&o.ri_, "ri"}}) {
    *fixed.into = o.Expand(Raw(fixed.name));
  }
  // Colours count only when both foreground and background can be set. tigetnum answers below 0
  // when there is no number, which the next step turns into 0.
  if (o.raw_[kSetaf] != nullptr && o.raw_[kSetab] != nullptr) o.colours_ = tigetnum("colors");
  o.colours_ = std::max(o.colours_, 0);
  o.bce_ = Flag("bce");
  // With xenl the terminal holds the wrap back after the last column, so filling the last cell
  // does not scroll at once.
  o.lastCellScrolls_ = Flag("am") && !Flag("xenl");
  return output;
}

TerminfoOutput::~TerminfoOutput() {
  if (entry_ != nullptr) {
    term* current = set_curterm(entry_);
    del_curterm(entry_);
    // When the entry being freed was the current one, it must not be made current again.
    if (current != entry_) set_curterm(current);
  }
}

std::string TerminfoOutput::Expand(const char* value) const {
  std::string bytes;
  if (value == nullptr) return bytes;
  // tputs works out padding from the current entry, so this output's own must be current during
  // the call.
  term* current = set_curterm(entry_);
  sink = &bytes;
  tputs(value, 1, SinkChar);
  sink = nullptr;
  set_curterm(current);
  return bytes;
}

const std::string& TerminfoOutput::Parametrised(Param which, int first, int second) {
  static const std::string kNone;
  const char* raw = raw_[which];
  // Parameters outside 0 to 127 count as something the terminal cannot do. With more than 128
  // rows, for example, WholeScrollRegion is empty and ScrollRows returns false.
  if (raw == nullptr || first < 0 || second < 0 || first >= kStride || second >= kStride) {
    return kNone;
  }
  // For kCup with row 2 and column 5 the key is (0 * 128 + 2) * 128 + 5 = 261.
  uint32_t key = static_cast<uint32_t>((which * kStride + first) * kStride + second);
  auto [at, added] = cache_.try_emplace(key);
  if (added) at->second = Expand(tiparm(raw, first, second));
  // References into an unordered_map stay valid when it grows, so ScrollRows can hold several
  // results at once.
  return at->second;
}

void TerminfoOutput::ChangePen(std::string& out, const Pen* from, const Pen& want) {
  // Attributes and colours are switched off only through sgr0, which drops them all. Going from
  // bold red to plain red therefore resets and sends red again, as now is then an empty pen. An
  // unknown pen is reset too.
  bool reset = from == nullptr || (from->bold && !want.bold) || (from->blink && !want.blink) ||
               (from->reverse && !want.reverse) || (from->fg >= 0 && want.fg < 0) ||
               (from->bg >= 0 && want.bg < 0);
  Pen now = reset ? Pen{} : *from;
  size_t sgrStart = std::string::npos;
  if (reset) AppendSgr(out, sgrStart, sgr0_);
  if (want.bold && !now.bold) AppendSgr(out, sgrStart, bold_);
  if (want.blink && !now.blink) AppendSgr(out, sgrStart, blink_);
  if (want.reverse && !now.reverse) AppendSgr(out, sgrStart, rev_);
  if (want.fg >= 0 && want.fg != now.fg) AppendSgr(out, sgrStart, Parametrised(kSetaf, want.fg));
  if (want.bg >= 0 && want.bg != now.bg) AppendSgr(out, sgrStart, Parametrised(kSetab, want.bg));
}

const std::string& TerminfoOutput::CursorAt(int row, int col) {
  return Parametrised(kCup, row, col);
}

bool TerminfoOutput::ScrollRows(std::string& out, int top, int bottom, bool up, int terminalRows) {
  const std::string& region = Parametrised(kCsr, top, bottom);
  const std::string& whole = WholeScrollRegion(terminalRows);
  const std::string& scroll = up ? ind_ : ri_;
  const std::string& at = CursorAt(up ? bottom : top, 0);
  // Checked before anything is appended, so a false return leaves out unchanged.
  if (region.empty() || whole.empty() || scroll.empty() || at.empty()) return false;
  out += region;
  // The cursor is placed after the region is set, because setting it may move the cursor. An index
  // scrolls only from the region's bottom line and a reverse index only from its top.
  out += at;
  out += scroll;
  out += whole;
  return true;
}

const std::string& TerminfoOutput::EraseCells(int count) {
  return Parametrised(kEch, count);
}

size_t TerminfoOutput::ParametrisedLength(Param which, int first, int second) {
  const LengthForm& form = forms_[which];
  if (!form.plain || raw_[which] == nullptr || first < 0 || second < 0 || first >= kStride ||
      second >= kStride) {
    return Parametrised(which, first, second).size();
  }
  // For the cup form ESC [ %i %p1 %d ; %p2 %d H, row 9 and column 79 print as 10 and 80: 4 + 2 + 2
  // = 8 bytes.
  return form.literal + form.firstCount * DecimalDigits(first + form.increment) +
         form.secondCount * DecimalDigits(second + form.increment);
}

size_t TerminfoOutput::PartLength(const MovePart& part) {
  switch (part.kind) {
    case MovePart::kParametrised:
      return ParametrisedLength(part.param, part.value);
    case MovePart::kRepeated:
      // More than 4 repeats give 0, which takes this way out of the choice.
      return part.times > 4 ? 0 : part.fixed->size() * static_cast<size_t>(part.times);
    case MovePart::kReturnForward:
      // Without cuf the carriage return alone would stop at column 0, so the whole part counts as
      // impossible.
      return ParametrisedLength(kCuf, part.value) == 0
                 ? 0
                 : cr_.size() + ParametrisedLength(kCuf, part.value);
    case MovePart::kNone:
      break;
  }
  return 0;
}

void TerminfoOutput::AppendPart(std::string& out, const MovePart& part) {
  switch (part.kind) {
    case MovePart::kParametrised:
      out += Parametrised(part.param, part.value);
      break;
    case MovePart::kRepeated:
      for (int i = 0; i < part.times; ++i) out += *part.fixed;
      break;
    case MovePart::kReturnForward:
      out += cr_;
      out += Parametrised(kCuf, part.value);
      break;
    case MovePart::kNone:
      break;
  }
}

void TerminfoOutput::MoveCursor(std::string& out, bool known, int fromRow, int fromCol, int row,
                                int col) {
  // Relative moves need a known start, so only the absolute one will do here.
  if (!known) {
    out += CursorAt(row, col);
    return;
  }
  if (row == fromRow && col == fromCol) return;
  // The moves are compared by their lengths, and only the shortest is built: most of those
  // tried would otherwise each be worked out through the terminfo library for nothing.
  MovePart verticals[3], horizontals[5];
  int verticalCount = 0, horizontalCount = 0;
  int down = row - fromRow, right = col - fromCol;
  // The vertical part keeps the column; then the horizontal part from that column.
  if (down == 0) {
    verticals[verticalCount++] = {};
  } else {
    verticals[verticalCount++] = {MovePart::kParametrised, kVpa, row};
    verticals[verticalCount++] = {MovePart::kParametrised, down > 0 ? kCud : kCuu, std::abs(down)};
    // A line feed moves straight down only while the terminal does not add a carriage return.
    bool lineFeedSafe = cud1_ != "\n" || lineFeedKeepsColumn_;
    const std::string* one = down > 0 ? (lineFeedSafe ? &cud1_ : nullptr) : &cuu1_;
    if (one != nullptr && !one->empty()) {
      verticals[verticalCount++] = {MovePart::kRepeated, kCup, 0, one, std::abs(down)};
    }
  }
  // Comes first so that staying in the column wins over other parts: a later one must be strictly
  // shorter, and none is shorter than nothing.
  if (right == 0) horizontals[horizontalCount++] = {};
  horizontals[horizontalCount++] = {MovePart::kParametrised, kHpa, col};
  if (right != 0) {
    horizontals[horizontalCount++] = {MovePart::kParametrised, right > 0 ? kCuf : kCub,
                                      std::abs(right)};
    const std::string& one = right > 0 ? cuf1_ : cub1_;
    if (!one.empty()) {
      horizontals[horizontalCount++] = {MovePart::kRepeated, kCup, 0, &one, std::abs(right)};
    }
  }
  if (!cr_.empty() && col == 0)
    horizontals[horizontalCount++] = {MovePart::kRepeated, kCup, 0, &cr_, 1};
  if (!cr_.empty() && col > 0)
    horizontals[horizontalCount++] = {MovePart::kReturnForward, kCuf, col};
  // The absolute move sets the length to beat. From (5, 10) to (6, 0), ESC [ 7 ; 1 H takes 6
  // bytes, while a line feed that keeps the column and a carriage return take 2 and win.
  size_t best = ParametrisedLength(kCup, row, col);
  bool found = best > 0;
  const MovePart *bestVertical = nullptr, *bestHorizontal = nullptr;
  for (const MovePart& vertical : std::span(verticals, verticalCount)) {
    size_t verticalLength = PartLength(vertical);
    // A length of 0 is fine for a direction that needs no move, but otherwise means that the part
    // is impossible.
    if (down != 0 && verticalLength == 0) continue;
    for (const MovePart& horizontal : std::span(horizontals, horizontalCount)) {
      size_t horizontalLength = PartLength(horizontal);
      if (right != 0 && horizontalLength == 0) continue;
      if (!found || verticalLength + horizontalLength < best) {
        best = verticalLength + horizontalLength;
        bestVertical = &vertical;
        bestHorizontal = &horizontal;
        found = true;
      }
    }
  }
  // Nothing beat the absolute move, or no way was found at all; in the latter case CursorAt may
  // append nothing.
  if (bestVertical == nullptr) {
    out += CursorAt(row, col);
    return;
  }
  // The order matters: where a line feed or cud1 is used, the horizontal part starts from the
  // column that the vertical part kept.
  AppendPart(out, *bestVertical);
  AppendPart(out, *bestHorizontal);
}
