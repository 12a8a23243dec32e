#include "report/report_journal.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "files/journal.h"

namespace {

bool ParseNumber(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Up to nine decimal digits at once; -1 when one of them is no digit.
int32_t PlainNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  int32_t value = 0;
  for (char c : text) {
    unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return -1;
    value = value * 10 + static_cast<int32_t>(digit);
  }
  return value;
}

// Whether the 19 bytes of text have the shape "dddd-dd-ddTdd:dd:dd" (d a digit), the first 16
// of them looked at together.
bool IsPlainDateTime(const char* text) {
  bool tail =
      text[16] == ':' && text[17] >= '0' && text[17] <= '9' && text[18] >= '0' && text[18] <= '9';
#ifdef __SSE2__
  constexpr unsigned kSeparators = 1u << 4 | 1u << 7 | 1u << 10 | 1u << 13;
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  __m128i value = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  auto digits = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value)));
  auto separators = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
      bytes, _mm_setr_epi8(0, 0, 0, 0, '-', 0, 0, '-', 0, 0, 'T', 0, 0, ':', 0, 0))));
  return tail && (digits | kSeparators) == 0xFFFF && (separators & kSeparators) == kSeparators;
#else
  static constexpr char kShape[] = "dddd-dd-ddTdd:dd";
  for (size_t i = 0; i < 16; ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  return tail;
#endif
}

// A stop or start time "yyyy-mm-ddThh:mm:ss" with a real date and time of day, and the day of
// its date.
bool DateTimeDay(std::string_view text, int32_t& day) {
  if (text.size() != 19 || text[10] != 'T' || !IsClockTime(text.substr(11))) return false;
  std::optional<CivilDate> date = ParseDateText(text.substr(0, 10));
  if (date) day = DayNumber(*date);
  return date.has_value();
}

// The same of one whose shape IsPlainDateTime has seen: its digits need no second look.
bool PlainDateTimeDay(const char* text, int32_t* day) {
  auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  CivilDate date{two(0) * 100 + two(2), two(5), two(8)};
  if (date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month) ||
      !IsClockTime(std::string_view(text + 11, 8))) {
    return false;
  }
  if (day != nullptr) *day = DayNumber(date);
  return true;
}

// Where one line's tabs and its end lie, found sixteen bytes at a time in one pass: the fields
// are too short for a search call each. Left uninitialised beyond the tabs found.
struct LineScan {
  size_t end;                        // the line feed's offset, or the text's end when there is none
  bool ended;                        // by a line feed
  int tabs;                          // tabs in the line; only the first kJournalFields are kept
  size_t tabAt[kJournalFields + 1];  // the last one is overwritten by every tab beyond them
  bool datesRead;                    // the two times checked, and the start's day is startDay
  int32_t startDay;
};

void MarkTab(size_t at, LineScan& scan) {
  scan.tabAt[std::min(scan.tabs, kJournalFields)] = at;
  ++scan.tabs;
}

// A line that starts with the stop and the start as plain digits, as nearly all do, needs no
// look at their 40 bytes: they hold no tab or line feed.
size_t SkipTimes(std::string_view text, size_t from, LineScan& scan) {
  const char* line = text.data() + from;
  scan.datesRead = text.size() - from > 40 && line[19] == '\t' && line[39] == '\t' &&
                   IsPlainDateTime(line) && IsPlainDateTime(line + 20) &&
                   PlainDateTimeDay(line, nullptr) && PlainDateTimeDay(line + 20, &scan.startDay);
  if (!scan.datesRead) return from;
  MarkTab(from + 19, scan);
  MarkTab(from + 39, scan);
  return from + 40;
}

void ScanLine(std::string_view text, size_t from, LineScan& scan) {
  scan.tabs = 0;
  size_t i = SkipTimes(text, from, scan);
#ifdef __SSE2__
  const __m128i tab = _mm_set1_epi8('\t'), lineFeed = _mm_set1_epi8('\n');
  for (; i + 16 <= text.size(); i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    auto tabs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tab)));
    auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
    if (ends != 0) tabs &= (ends & -ends) - 1;  // only those before the line feed
    for (; tabs != 0; tabs &= tabs - 1)
      MarkTab(i + static_cast<size_t>(std::countr_zero(tabs)), scan);
    if (ends != 0) {
      scan.end = i + static_cast<size_t>(std::countr_zero(ends));
      scan.ended = true;
      return;
    }
  }
#endif
  for (; i < text.size(); ++i) {
    if (text[i] == '\t') MarkTab(i, scan);
    if (text[i] == '\n') {
      scan.end = i;
      scan.ended = true;
      return;
    }
  }
  scan.end = text.size();
  scan.ended = false;
}

// The line from `from` as scanned, without a carriage return at its end: false unless it has
// the fields of the journal, or of an older one.
bool ParseSession(std::string_view text, size_t from, size_t end, const LineScan& scan,
                  JournalSession& session) {
  int count = scan.tabs + 1;
  if (count != kJournalFields && count != kOldJournalFields) return false;
  auto field = [&](int k) {
    size_t begin = k == 0 ? from : scan.tabAt[k - 1] + 1;
    return std::string_view(text.data() + begin, (k == count - 1 ? end : scan.tabAt[k]) - begin);
  };
  int32_t stopDay;
  session.startDay = scan.startDay;
  if (!scan.datesRead &&
      (!DateTimeDay(field(0), stopDay) || !DateTimeDay(field(1), session.startDay))) {
    return false;
  }
  std::string_view seconds = field(2);
  session.seconds = PlainNumber(seconds);
  if (session.seconds < 0 && (!ParseNumber(seconds, session.seconds) || session.seconds < 0)) {
    return false;
  }
  session.job = field(4);
  if (session.job.empty()) return false;
  session.user = field(3);
  session.sub = field(5);
  session.description = field(6);
  // The host's name of the drawing where the line has it, else the name the session had.
  std::string_view hostDrawing = count == kJournalFields ? field(10) : std::string_view();
  session.drawing = hostDrawing.empty() ? field(7) : hostDrawing;
  return true;
}

bool IsHeader(std::string_view line) {
  for (std::string_view header : {kJournalHeader, kOldJournalHeader}) {
    if (line == header.substr(0, header.size() - 1)) return true;
  }
  return false;
}

}  // namespace

namespace {

// The line scanned at from; number counts from 1.
void VisitLine(std::string_view text, size_t from, const LineScan& scan, size_t number,
               std::string_view name, const JournalVisitor& visitor) {
  size_t end = scan.end;
  if (end > from && text[end - 1] == '\r') --end;
  if (end == from || (number == 1 && IsHeader(text.substr(from, end - from)))) return;
  JournalSession session;
  if (ParseSession(text, from, end, scan, session)) {
    visitor.session(session);
  } else {
    visitor.warning(std::string(name) + ": line " + std::to_string(number) +
                    " cannot be read; skipped");
  }
}

constexpr size_t kReadBuffer = 1 << 17;

}  // namespace

JournalContents ParseJournal(std::string journalText, std::string_view name) {
  JournalContents contents;
  contents.text = std::make_unique<const std::string>(std::move(journalText));
  std::string_view text = *contents.text;
  JournalVisitor visitor{
      [&](const JournalSession& session) { contents.sessions.push_back(session); },
      [&](const std::string& warning) { contents.warnings.push_back(warning); }};
  size_t number = 0;
  LineScan scan;
  for (size_t from = 0; from < text.size(); from = scan.end + 1) {
    ScanLine(text, from, scan);
    VisitLine(text, from, scan, ++number, name, visitor);
  }
  return contents;
}

void StreamJournal(const JournalRead& read, int64_t size, std::string_view name,
                   const JournalVisitor& visitor) {
  std::vector<char> buffer(kReadBuffer);
  size_t held = 0, number = 0;  // held: bytes of lines not yet complete at the buffer's start
  for (int64_t offset = 0; offset < size;) {
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);
    size_t count = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(buffer.size() - held), size - offset));
    size_t got = read(offset, buffer.data() + held, count);
    if (got == 0) break;  // cut short since the open
    offset += static_cast<int64_t>(got);
    std::string_view text(buffer.data(), held + got);
    size_t from = 0;
    LineScan scan;
    for (; ScanLine(text, from, scan), scan.ended; from = scan.end + 1) {
      VisitLine(text, from, scan, ++number, name, visitor);
    }
    held = text.size() - from;
    std::memmove(buffer.data(), buffer.data() + from, held);
  }
}
