#pragma once
// The booking of a stop or lunch run: the session's time since its start goes into the job log,
// and a summary is shown.
#include <string>
#include <vector>

#include "files/job_log_booking.h"

// The nine lines of the summary.
std::vector<std::string> SummaryLines(const Booking& booking);
// Reads the session record, books and, unless lunch, deletes the record. A booking that fails
// is kept in the pending store (kept says so), or, where it cannot be kept, the record stays.
// Throws RunError.
Booking BookSession(const Settings& settings, bool lunch, bool& kept);
// Books what is pending, then the session, and shows the summary, or prints "Could not Log-out"
// and why; gives the exit status. With the journal on, a booking is journaled after the job log
// was written; a journal that cannot be written undoes nothing (its line waits in the pending
// store for the next run) but adds "Journal not written" below the summary (status 1).
int LogSession(const Settings& settings, bool lunch);
