#include "report/report_journal.h"

#include <algorithm>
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

bool IsDateTime(std::string_view text) {
  int32_t day;
  return text.size() == 19 && text[10] == 'T' && ParseDay(text, day) &&
         IsClockTime(text.substr(11));
}

// The fields of one line: false unless it has those of the journal, or of an older one.
bool SplitFields(std::string_view line, std::string_view (&fields)[kJournalFields]) {
  int count = 0;
  for (size_t from = 0;; ++count) {
    size_t tab = line.find('\t', from);
    if (count == kJournalFields) return false;
    fields[count] = line.substr(from, tab == std::string_view::npos ? tab : tab - from);
    if (tab == std::string_view::npos) {
      return count + 1 == kJournalFields || count + 1 == kOldJournalFields;
    }
    from = tab + 1;
  }
}

bool ParseSession(std::string_view line, JournalSession& session) {
  std::string_view f[kJournalFields];
  if (!SplitFields(line, f) || !IsDateTime(f[0]) || !IsDateTime(f[1])) return false;
  if (!ParseDay(f[1], session.startDay) || !ParseNumber(f[2], session.seconds)) return false;
  if (session.seconds < 0 || f[4].empty()) return false;
  session.user = f[3];
  session.job = f[4];
  session.sub = f[5];
  session.description = f[6];
  // The host's name of the drawing where the line has it, else the name the session had.
  session.drawing = f[10].empty() ? f[7] : f[10];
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
  if (!ParseNumber(text.substr(0, 4), y) || !ParseNumber(text.substr(5, 2), m) ||
      !ParseNumber(text.substr(8, 2), d)) {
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

// One line without its line feed; number counts from 1.
void VisitLine(std::string_view line, size_t number, std::string_view name,
               const JournalVisitor& visitor) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || (number == 1 && IsHeader(line))) return;
  JournalSession session;
  if (ParseSession(line, session)) {
    visitor.session(session);
  } else {
    visitor.warning(std::string(name) + ": line " + std::to_string(number) +
                    " cannot be read; skipped");
  }
}

constexpr size_t kReadBuffer = 1 << 20;

}  // namespace

JournalContents ParseJournal(std::string journalText, std::string_view name) {
  JournalContents contents;
  contents.text = std::make_unique<const std::string>(std::move(journalText));
  std::string_view text = *contents.text;
  JournalVisitor visitor{
      [&](const JournalSession& session) { contents.sessions.push_back(session); },
      [&](const std::string& warning) { contents.warnings.push_back(warning); }};
  size_t number = 0;
  for (size_t from = 0; from < text.size();) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    VisitLine(text.substr(from, end - from), ++number, name, visitor);
    from = end + 1;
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
    for (size_t end; (end = text.find('\n', from)) != std::string_view::npos; from = end + 1) {
      VisitLine(text.substr(from, end - from), ++number, name, visitor);
    }
    held = text.size() - from;
    std::memmove(buffer.data(), buffer.data() + from, held);
  }
}
