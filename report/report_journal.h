#pragma once
// The booking journal as the reports read it: one session per line that can be read, and a
// warning naming the line number of each that cannot.
#include <cstdint>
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
