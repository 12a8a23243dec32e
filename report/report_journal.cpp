#include "report/report_journal.h"

#include <charconv>

#include "files/journal.h"

namespace {

bool ParseNumber(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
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
  if (!SplitFields(line, f) || !IsIsoDateTime(f[0]) || !IsIsoDateTime(f[1])) return false;
  if (!ParseDay(f[1].substr(0, 10), session.startDay) || !ParseNumber(f[2], session.seconds))
    return false;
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

JournalContents ParseJournal(std::string journalText, std::string_view name) {
  JournalContents contents;
  contents.text = std::make_unique<const std::string>(std::move(journalText));
  std::string_view text = *contents.text;
  size_t number = 0;
  for (size_t from = 0; from < text.size();) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || (number == 1 && IsHeader(line))) continue;
    JournalSession session;
    if (ParseSession(line, session)) {
      contents.sessions.push_back(std::move(session));
    } else {
      contents.warnings.push_back(std::string(name) + ": line " + std::to_string(number) +
                                  " cannot be read; skipped");
    }
  }
  return contents;
}
