#pragma once
// The booking journal as the reports read it: one session per line that can be read, and a
// warning naming the line number of each that cannot.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/calendar.h"

// The fields that the reports use, as views into the journal's text.
struct JournalSession {
  int32_t startDay;  // the start's local date as a day number (util/calendar.h)
  int32_t seconds;
  std::string_view user, job, sub, description, drawing;
};

struct JournalContents {
  std::unique_ptr<const std::string> text;  // what the sessions' views point into
  std::vector<JournalSession> sessions;
  std::vector<std::string> warnings;
};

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
