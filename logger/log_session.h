#pragma once
// The booking of a stop or lunch run: the session's time since its start goes into the job log,
// and a summary is shown.
#include <string>
#include <string_view>
#include <vector>

#include "shared/session_record.h"
#include "shared/settings.h"

struct Booking {
  std::string logName;  // 123.LOG
  std::string now;
  SessionRecord session;
  std::string elapsed;  // or the text that says why nothing was booked
  bool booked = false;  // the job log took the time
};

// The nine lines of the summary.
std::vector<std::string> SummaryLines(const Booking& booking);
// Reads the session record, books and, unless lunch, deletes the record. Throws RunError.
Booking BookSession(const Settings& settings, bool lunch);
// Books and shows the summary, or prints "Could not Log-out"; gives the exit status. With the
// journal on, a booking is journaled after the job log was written; a journal that cannot be
// written undoes nothing but adds "Journal not written" below the summary (status 1).
int LogSession(const Settings& settings, bool lunch);
