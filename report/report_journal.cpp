#include "report/report_journal.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "files/journal.h"
#include "util/time_text.h"

namespace {

using namespace std::chrono;

year_month_day CivilOf(int32_t day) {
  return year_month_day{sys_days{days{day}}};
}

bool ParseNumber(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The value of count decimal digits at text[at]; -1 when one of them is no digit.
int32_t DigitsAt(std::string_view text, size_t at, size_t count) {
  int32_t value = 0;
  for (size_t i = at; i < at + count; ++i) {
    unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return -1;
    value = value * 10 + static_cast<int32_t>(digit);
  }
  return value;
}

// Days since 1970-01-01 of a valid civil date.
int32_t CivilDay(int32_t y, int32_t m, int32_t d) {
  y -= m <= 2;
  int32_t era = (y >= 0 ? y : y - 399) / 400;
  int32_t yearOfEra = y - era * 400;
  int32_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
}

int32_t DaysInMonth(int32_t y, int32_t m) {
  static constexpr int8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  return kDays[m - 1] + (m == 2 && leap);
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

// "yyyy-mm-ddThh:mm:ss" of plain digits, read at once: nearly every line has two.
bool PlainDateTimeDay(std::string_view text, int32_t& day) {
  if (text.size() != 19 || !IsPlainDateTime(text.data())) return false;
  auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  int32_t y = two(0) * 100 + two(2), m = two(5), d = two(8);
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || two(11) > 23 || two(14) > 59 ||
      two(17) > 59) {
    return false;
  }
  day = CivilDay(y, m, d);
  return true;
}

bool DateTimeDay(std::string_view text, int32_t& day) {
  if (PlainDateTimeDay(text, day)) return true;
  return text.size() == 19 && text[10] == 'T' && ParseDay(text, day) &&
         IsClockTime(text.substr(11));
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
  int32_t stopDay;
  scan.datesRead = text.size() - from > 40 && text[from + 19] == '\t' && text[from + 39] == '\t' &&
                   PlainDateTimeDay(text.substr(from, 19), stopDay) &&
                   PlainDateTimeDay(text.substr(from + 20, 19), scan.startDay);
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
    return text.substr(begin, (k == count - 1 ? end : scan.tabAt[k]) - begin);
  };
  int32_t stopDay;
  session.startDay = scan.startDay;
  if (!scan.datesRead &&
      (!DateTimeDay(field(0), stopDay) || !DateTimeDay(field(1), session.startDay))) {
    return false;
  }
  std::string_view seconds = field(2);
  session.seconds = seconds.size() <= 9 ? DigitsAt(seconds, 0, seconds.size()) : -1;
  if (seconds.empty() || (session.seconds < 0 && !ParseNumber(seconds, session.seconds)) ||
      session.seconds < 0) {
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

bool ParseDay(std::string_view text, int32_t& day) {
  int32_t y, m, d;
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  y = DigitsAt(text, 0, 4), m = DigitsAt(text, 5, 2), d = DigitsAt(text, 8, 2);
  // Plain digits read at once; a sign or the like as the number reading takes it.
  bool digits = y >= 0 && m >= 0 && d >= 0;
  if (!digits && (!ParseNumber(text.substr(0, 4), y) || !ParseNumber(text.substr(5, 2), m) ||
                  !ParseNumber(text.substr(8, 2), d))) {
    return false;
  }
  year_month_day date{year{y}, month(static_cast<unsigned>(m)),
                      std::chrono::day(static_cast<unsigned>(d))};
  if (!date.ok()) return false;
  day = static_cast<int32_t>(sys_days{date}.time_since_epoch().count());
  return true;
}

std::string DayText(int32_t day) {
  year_month_day date = CivilOf(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

int32_t WeekStart(int32_t day) {
  unsigned isoWeekday = weekday{sys_days{days{day}}}.iso_encoding();  // Monday 1
  return day - static_cast<int32_t>(isoWeekday - 1);
}

std::string WeekText(int32_t day) {
  // The ISO week belongs to the year of its Thursday.
  int32_t thursday = WeekStart(day) + 3;
  year_month_day date = CivilOf(thursday);
  int32_t newYear =
      static_cast<int32_t>(sys_days{date.year() / January / 1}.time_since_epoch().count());
  char text[32];
  std::snprintf(text, sizeof text, "%04d-W%02d", static_cast<int>(date.year()),
                (thursday - newYear) / 7 + 1);
  return text;
}

int32_t MonthNumber(int32_t day) {
  year_month_day date = CivilOf(day);
  return static_cast<int>(date.year()) * 12 +
         static_cast<int>(static_cast<unsigned>(date.month())) - 1;
}

std::string MonthText(int32_t monthNumber) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", monthNumber / 12, monthNumber % 12 + 1);
  return text;
}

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
