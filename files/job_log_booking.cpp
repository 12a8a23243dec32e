#include "files/job_log_booking.h"

#include <new>

#include "files/job_log.h"
#include "shared/clock_text.h"
#include "shared/job_number.h"
#include "util/calendar.h"
#include "util/elapsed.h"
#include "util/run_error.h"
#include "util/strings.h"

void BookInto(const Settings& settings, SessionRecord record, Booking& booking) {
  booking.session = std::move(record);
  const SessionRecord& session = booking.session;
  // A starting time that is no time of day would book a meaningless span.
  if (!IsClockTime(session.startingTime)) throw RunError(kErrTypeMismatch);
  // The job number names the log: one that is no plain file name there books nothing.
  booking.logName = JobLogName(session.jobNumber);
  if (!IsUsableJobNumber(session.jobNumber)) {
    throw PathError(kErrBadFileName, settings.logDir + booking.logName);
  }
  booking.elapsed = ELAPSED(session.startingTime, booking.now);

  int16_t hours = TextToInt(std::string_view(booking.elapsed).substr(0, 2));
  int16_t minutes = TextToInt(std::string_view(booking.elapsed).substr(3, 2));
  if (hours == 0 && minutes < settings.minTime) {
    booking.elapsed = "Less than " + IntToStr(settings.minTime) + " minute(s) - time not logged.";
  } else {
    std::string path = settings.logDir + booking.logName;
    NamingPath(path, [&] { BookIntoJobLog(path, session, booking.elapsed); });
    booking.booked = true;
  }
}

bool Journaled(const Settings& settings, const Booking& booking) {
  if (!settings.journalOn || !booking.booked) return true;
  try {
    if (booking.date) {
      JournalPendingBooking(settings.logDir, booking.session, *booking.date, booking.now,
                            booking.elapsed, booking.lunch);
    } else {
      JournalBooking(settings.logDir, settings.tempDir, booking.session, booking.now,
                     booking.elapsed, booking.lunch);
    }
    return true;
  } catch (const RunError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
