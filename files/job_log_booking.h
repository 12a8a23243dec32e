#pragma once
// One session's booking into its job log, as a stop or lunch run makes it and as a pending
// booking is made later with the end time that was kept.
#include <optional>
#include <string>

#include "files/job_log.h"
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
  bool journaled = true;            // false when its journal line could not be written
};

// Books the session, which ended at booking.now, into its job log under the minimum-time rule;
// noteImage is told the record before the log changes. With an earlier run's image, the log
// shows first whether that run booked it, and only a session not booked is booked (found then
// holds what stands in the record's place when it shows neither image). Throws RunError; a
// failure leaves the job log as it was.
ImageShows BookInto(const Settings& settings, SessionRecord session, Booking& booking,
                    const NoteImage& noteImage = {}, const RecordImage* earlier = nullptr,
                    std::string* found = nullptr);
// The booking's journal line.
std::string JournalLineOf(const Settings& settings, const Booking& booking);
// With the journal on, journals a booked session; false when the journal could not be written,
// and the line then waits in the pending store for the next run.
// With a claim, a line that a killed run wrote already is not written again.
bool Journaled(const Settings& settings, const Booking& booking,
               const JournalLineClaim* claim = nullptr);
