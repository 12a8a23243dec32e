#include "screen/terminfo_output.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <algorithm>
#include <initializer_list>

#include "util/terminfo_value.h"

namespace {

constexpr int kStride = 128;

const char* Raw(const char* name) {
  char* value = tigetstr(name);
  return IsUsableCapability(value) ? value : nullptr;
}

bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

// Collects what tputs sends: the string with its padding worked out.
std::string* sink = nullptr;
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
    std::string_view params = piece.substr(2, piece.size() - 3);
    out.pop_back();
    if (out.size() == sgrStart + 2) out += '0';
    out += ';';
    out += params.empty() ? std::string_view("0") : params;
    out += 'm';
    return;
  }
  size_t at = out.size();
  out += piece;
  size_t escape = out.rfind('\x1b');
  sgrStart =
      escape != std::string::npos && escape >= at && IsAnsiSgr(std::string_view(out).substr(escape))
          ? escape
          : std::string::npos;
}

void KeepShortest(std::string& best, const std::string& candidate, bool& found) {
  if (!found || candidate.size() < best.size()) {
    best = candidate;
    found = true;
  }
}

}  // namespace

std::unique_ptr<TerminfoOutput> TerminfoOutput::Load(const char* termName, int fd) {
  int error = 0;
  if (setupterm(termName, fd, &error) != OK) return nullptr;
  std::unique_ptr<TerminfoOutput> output(new TerminfoOutput());
  output->entry_ = cur_term;
  if (Raw("cup") == nullptr || Flag("hc") || Flag("gn")) return nullptr;
  const char* names[kParams] = {"cup", "hpa", "vpa",   "cuf",   "cub", "cud",
                                "cuu", "ech", "setaf", "setab", "csr"};
  for (int i = 0; i < kParams; ++i) output->raw_[i] = Raw(names[i]);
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
  if (o.raw_[kSetaf] != nullptr && o.raw_[kSetab] != nullptr) o.colours_ = tigetnum("colors");
  o.colours_ = std::max(o.colours_, 0);
  o.bce_ = Flag("bce");
  o.lastCellScrolls_ = Flag("am") && !Flag("xenl");
  return output;
}

TerminfoOutput::~TerminfoOutput() {
  if (entry_ != nullptr) {
    term* current = set_curterm(entry_);
    del_curterm(entry_);
    if (current != entry_) set_curterm(current);
  }
}

std::string TerminfoOutput::Expand(const char* value) const {
  std::string bytes;
  if (value == nullptr) return bytes;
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
  if (raw == nullptr || first < 0 || second < 0 || first >= kStride || second >= kStride) {
    return kNone;
  }
  uint32_t key = static_cast<uint32_t>((which * kStride + first) * kStride + second);
  auto [at, added] = cache_.try_emplace(key);
  if (added) at->second = Expand(tiparm(raw, first, second));
  return at->second;
}

void TerminfoOutput::ChangePen(std::string& out, const Pen* from, const Pen& want) {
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
  if (region.empty() || whole.empty() || scroll.empty() || at.empty()) return false;
  out += region;
  out += at;
  out += scroll;
  out += whole;
  return true;
}

const std::string& TerminfoOutput::EraseCells(int count) {
  return Parametrised(kEch, count);
}

void TerminfoOutput::MoveCursor(std::string& out, bool known, int fromRow, int fromCol, int row,
                                int col) {
  std::string best = CursorAt(row, col);
  if (!known) {
    out += best;
    return;
  }
  if (row == fromRow && col == fromCol) return;
  bool found = !best.empty();
  auto repeated = [](const std::string& one, int times) {
    std::string bytes;
    if (one.empty() || times > 4) return bytes;
    for (int i = 0; i < times; ++i) bytes += one;
    return bytes;
  };
  // The vertical part keeps the column; then the horizontal part from that column.
  std::vector<std::string> verticals;
  int down = row - fromRow;
  if (down == 0) {
    verticals.emplace_back();
  } else {
    verticals.push_back(Parametrised(kVpa, row));
    verticals.push_back(down > 0 ? Parametrised(kCud, down) : Parametrised(kCuu, -down));
    // A line feed moves straight down only while the terminal does not add a carriage return.
    bool lineFeedSafe = cud1_ != "\n" || lineFeedKeepsColumn_;
    verticals.push_back(down > 0 ? repeated(lineFeedSafe ? cud1_ : std::string(), down)
                                 : repeated(cuu1_, -down));
  }
  std::vector<std::string> horizontals;
  int right = col - fromCol;
  if (right == 0) horizontals.emplace_back();
  horizontals.push_back(Parametrised(kHpa, col));
  if (right > 0) horizontals.push_back(Parametrised(kCuf, right));
  if (right > 0) horizontals.push_back(repeated(cuf1_, right));
  if (right < 0) horizontals.push_back(Parametrised(kCub, -right));
  if (right < 0) horizontals.push_back(repeated(cub1_, -right));
  if (!cr_.empty() && col == 0) horizontals.push_back(cr_);
  if (!cr_.empty() && col > 0 && !Parametrised(kCuf, col).empty()) {
    horizontals.push_back(cr_ + Parametrised(kCuf, col));
  }
  for (const std::string& vertical : verticals) {
    if (down != 0 && vertical.empty()) continue;
    for (const std::string& horizontal : horizontals) {
      if (right != 0 && horizontal.empty()) continue;
      KeepShortest(best, vertical + horizontal, found);
    }
  }
  out += best;
}
