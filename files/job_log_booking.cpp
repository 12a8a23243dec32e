/*
 * Turns a finished session into time in its job log and, separately, into a journal line. BookInto
 * fills the Booking that both steps share: session, log name, elapsed time and whether the log
 * took it. Journaled reads that result, so it has to run after BookInto.
 */
#include "files/job_log_booking.h"

#include <new>

#include "files/job_log.h"
#include "files/pending_store_booking.h"
#include "shared/clock_text.h"
#include "shared/job_number.h"
#include "util/calendar.h"
#include "util/elapsed.h"
#include "util/run_error.h"
#include "util/strings.h"

ImageShows BookInto(const Settings& settings, SessionRecord record, Booking& booking,
                    const NoteImage& noteImage, const RecordImage* earlier, std::string* found) {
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
  // With minTime 5, "00:04:59" stops here and booked keeps the value the caller passed in, while
  // "00:05:00" goes on to the log.
  if (hours == 0 && minutes < settings.minTime) {
    booking.elapsed = "Less than " + IntToStr(settings.minTime) + " minute(s) - time not logged.";
    return ImageShows::NotBooked;
  }
  std::string path = settings.logDir + booking.logName;
  SettledBooking settled{ImageShows::NotBooked, ""};
  NamingPath(path, [&] {
    if (earlier == nullptr) {
      BookIntoJobLog(path, session, booking.elapsed, noteImage);
    } else {
      settled = SettleJobLog(path, *earlier, session, booking.elapsed, noteImage);
    }
  });
  // NotBooked counts as booked here, because by now the time has been added; it only says that no
  // earlier run had done so. Only Other leaves the log untouched and the session unbooked.
  booking.booked = settled.shown != ImageShows::Other;
  if (found != nullptr) *found = settled.found;
  return settled.shown;
}

// Needs elapsed as a time, not the "Less than" text; Journaled ensures this by checking booked
// first.
std::string JournalLineOf(const Settings& settings, const Booking& booking) {
  SessionEnd end =
      booking.end.value_or(CurrentSessionEnd(settings.tempDir, booking.session.fileSelected));
  return JournalLine({booking.date.value_or(DateOfClockTime(booking.now)), booking.now,
                      TimeToSeconds(booking.elapsed), booking.session,
                      booking.lunch ? "lunch" : "stop", end.host, end.hostDrawing, end.cadEnd});
}

bool Journaled(const Settings& settings, const Booking& booking, const JournalLineClaim* claim) {
  if (!settings.journalOn || !booking.booked) return true;
  // Declared outside the try so that the handler can tell a line that was never formed, still
  // empty, from one that could not be appended.
  std::string line;
  try {
    line = JournalLineOf(settings, booking);
    AppendToJournal(JournalPathOf(settings.logDir), line, claim);
    return true;
  } catch (const RunError&) {
    if (!line.empty()) KeepJournalLine(settings, line);
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
