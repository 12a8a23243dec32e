#pragma once
// The booking journal as the reports read it: one session per line that can be read, and a
// warning naming the line number of each that cannot.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The fields that the reports use, as views into the journal's text.
struct JournalSession {
  int32_t startDay;  // days since 1970-01-01 of the start's local date
  int32_t seconds;
  std::string_view user, job, sub, description, drawing;
};

struct JournalContents {
  std::unique_ptr<const std::string> text;  // what the sessions' views point into
  std::vector<JournalSession> sessions;
  std::vector<std::string> warnings;
};

// Days since 1970-01-01 of "yyyy-mm-dd" at the start of text; false when it is no such date.
bool ParseDay(std::string_view text, int32_t& day);
std::string DayText(int32_t day);  // yyyy-mm-dd
// Monday of the ISO week that holds the day.
int32_t WeekStart(int32_t day);
// Months since January of year 0.
int32_t MonthNumber(int32_t day);
std::string WeekText(int32_t day);           // 2026-W10
std::string MonthText(int32_t monthNumber);  // 2026-03

// name is how the warnings name the file.
JournalContents ParseJournal(std::string text, std::string_view name);

// A journal read as it streams by: each session's views hold only until the call returns.
struct JournalVisitor {
  std::function<void(const JournalSession&)> session;
  std::function<void(const std::string&)> warning;
};
// Reads count bytes at offset into buffer and gives how many it read (fewer at the end).
using JournalRead = std::function<size_t(int64_t offset, char* buffer, size_t count)>;
// The journal's first size bytes, once, through one read buffer (larger only for a longer
// line). A booking may be appending meanwhile: a last line without its line feed is one not
// yet written, and is left alone.
void StreamJournal(const JournalRead& read, int64_t size, std::string_view name,
                   const JournalVisitor& visitor);
