#include "logger/log_session.h"

#include <new>
#include <optional>

#include "logger/elapsed.h"
#include "logger/job_log.h"
#include "logger/journal.h"
#include "logger/summary_console.h"
#include "shared/banner.h"
#include "shared/cad_end.h"
#include "shared/clock_text.h"
#include "shared/file_names.h"
#include "shared/job_number.h"
#include "util/dos/dos_fs.h"
#include "util/dos/own_file.h"
#include "util/file_services.h"
#include "util/run_error.h"
#include "util/strings.h"
#include "util/time_text.h"

namespace {

// Beside the session record: the name a stop run gives it while it books.

int RunErrorOfRename(int platformCode) {
  return platformCode == kDosFileNotFound ? kErrFileNotFound : kErrPathFileAccess;
}

// A stop run takes the session record out of every later run's way before it books, so that a
// session is never booked twice however the run ends (a temporary directory that the user may
// not write fails here, with nothing booked). A claim that an earlier run left behind, killed
// after claiming, may already be booked: it is deleted and its session not booked again.
std::string ClaimSessionRecord(const Settings& settings) {
  // Another account's record, which a sticky directory would not let this one rename, is
  // refused with the reason; the open claim is checked again below.
  dos::CheckOwnDirectory(settings.sessionFile);
  dos::CheckOwnEntry(settings.sessionFile);
  std::string claim = settings.tempDir + std::string(kClaimFileName);
  int code = RenameFile(settings.sessionFile, claim);
  if (code == kDosAccessDenied) {  // the claim name is taken, or the directory refuses the rename
    dos::RemoveFile(claim);
    code = RenameFile(settings.sessionFile, claim);
  }
  if (code != 0) throw RunError(RunErrorOfRename(code));
  return claim;
}

// The session's time goes into its job log.
void Book(const Settings& settings, SessionRecord record, Booking& booking) {
  booking.session = std::move(record);
  const SessionRecord& session = booking.session;
  // A starting time that is no time of day would book a meaningless span.
  if (!IsClockTime(session.startingTime)) throw RunError(kErrTypeMismatch);
  // The job number names the log: one that is no plain file name there books nothing.
  if (!IsUsableJobNumber(session.jobNumber)) throw RunError(kErrBadFileName);
  booking.logName = JobLogName(session.jobNumber);
  booking.elapsed = ELAPSED(session.startingTime, booking.now);

  int16_t hours = TextToInt(std::string_view(booking.elapsed).substr(0, 2));
  int16_t minutes = TextToInt(std::string_view(booking.elapsed).substr(3, 2));
  if (hours == 0 && minutes < settings.minTime) {
    booking.elapsed = "Less than " + IntToStr(settings.minTime) + " minute(s) - time not logged.";
  } else {
    BookIntoJobLog(settings.logDir + booking.logName, session, booking.elapsed);
    booking.booked = true;
  }
}

bool Journaled(const Settings& settings, const Booking& booking, bool lunch) {
  try {
    JournalBooking(settings.logDir, settings.tempDir, booking.session, booking.now, booking.elapsed,
                   lunch);
    return true;
  } catch (const RunError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

std::vector<std::string> SummaryLines(const Booking& booking) {
  std::string rule(78, '\xC4');
  const SessionRecord& session = booking.session;
  return {
      "",
      booking.logName + " updated at " + booking.now +
          " as follows:      Thank you for using Tarvelin",
      rule,
      FitText("User Name             Job#  Sub#  Time", 78),
      rule,
      FitText(session.userName, 20) + "  " + FitText(session.jobNumber, 5) + "." +
          FitText(session.subNumber, 3) + "   " + booking.elapsed,
      rule,
      std::string(ProductBanner),
      "",
  };
}

Booking BookSession(const Settings& settings, bool lunch) {
  Booking booking;
  booking.now = ClockText();
  if (lunch) {
    Book(settings, ReadSessionRecord(settings.sessionFile), booking);
    return booking;
  }
  std::string claim = ClaimSessionRecord(settings);
  std::optional<dos::SharedFile> held;
  try {
    // Held until it is deleted: a later run that takes it for a killed run's claim cannot
    // delete it meanwhile.
    held = dos::OpenShared(claim, dos::Access::Read, dos::Sharing::DenyReadWrite);
    dos::CheckOwnStatus(held->Status(), claim);
    Book(settings, ParseSessionRecord(held->ReadAll()), booking);
  } catch (...) {
    // Nothing was booked: the record goes back for a later run, unless a new one has taken
    // its place meanwhile.
    held.reset();
    RenameFile(claim, settings.sessionFile);
    throw;
  }
  try {
    held->Delete();
  } catch (const RunError&) {
    // The time is booked; the claim left behind is never booked again.
  }
  return booking;
}

int LogSession(const Settings& settings, bool lunch) {
  Booking booking;
  try {
    booking = BookSession(settings, lunch);
  } catch (const RunError& failure) {
    PrintSummaryLine("Could not Log-out");
    if (!failure.detail.empty()) PrintSummaryLine(failure.detail);
    return 1;
  } catch (const std::bad_alloc&) {
    PrintSummaryLine("Could not Log-out");
    return 1;
  }
  bool journaled = !settings.journalOn || !booking.booked || Journaled(settings, booking, lunch);
  ClearScreen();
  for (const std::string& line : SummaryLines(booking)) PrintSummaryLine(line);
  // The session runner says how the CAD program ended; a crash is worth a line.
  std::string note = CadEndNote(CadEndFromEnvironment());
  if (!note.empty()) PrintSummaryLine(note);
  if (journaled) return 0;
  PrintSummaryLine("Journal not written");
  return 1;
}
