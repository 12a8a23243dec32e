#pragma once
// One session's booking into its job log, as a stop or lunch run makes it and as a pending
// booking is made later with the end time that was kept.
#include <optional>
#include <string>

#include "files/journal.h"
#include "files/session_record.h"
#include "files/settings.h"

struct Booking {
  std::string logName;  // 123.LOG
  std::string now;      // when the session ended
  SessionRecord session;
  std::string elapsed;  // or the text that says why nothing was booked
  bool booked = false;  // the job log took the time
  bool lunch = false;
  std::optional<CivilDate> date{};  // the day it ended, when not today (a pending booking)
  std::optional<SessionEnd> end{};  // where it ended, when not this run (a pending booking)
};

// Books the session, which ended at booking.now, into its job log under the minimum-time rule.
// Throws RunError; a failure leaves the job log as it was.
void BookInto(const Settings& settings, SessionRecord session, Booking& booking);
// The booking's journal line.
std::string JournalLineOf(const Settings& settings, const Booking& booking);
// With the journal on, journals a booked session; false when the journal could not be written,
// and the line then waits in the pending store for the next run.
bool Journaled(const Settings& settings, const Booking& booking);
