#include "logger/log_session.h"

#include <new>
#include <optional>

#include "files/pending_store_booking.h"
#include "logger/summary_console.h"
#include "shared/banner.h"
#include "shared/cad_end.h"
#include "shared/clock_text.h"
#include "util/calendar.h"
#include "util/dos/dos_fs.h"
#include "util/dos/own_file.h"
#include "util/file_services.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

int RunErrorOfRename(int platformCode) {
  return platformCode == kDosFileNotFound ? kErrFileNotFound : kErrPathFileAccess;
}

// A stop run takes the session record out of every later run's way before it books, so that a
// session is never booked twice however the run ends (a temporary directory that the user may
// not write fails here, with nothing booked). The record is first marked with the end of its
// booking, so that a claim that a killed run leaves is known not to be booked unless it holds
// the image of the job log's record that the run was about to change.
struct Claim {
  std::string path;
  std::string record;      // the session record's bytes as they were
  PendingBooking pending;  // what the claim holds: the record with the end of its booking
};

Claim ClaimSessionRecord(const Settings& settings, const Booking& booking) {
  // Another account's record, which a sticky directory would not let this one rename, is
  // refused with the reason.
  dos::CheckOwnDirectory(settings.sessionFile);
  dos::CheckOwnEntry(settings.sessionFile);
  std::string bytes;
  try {
    bytes = ReadSessionBytes(settings.sessionFile);
  } catch (const RunError& failure) {
    // No session to stop: said as the rename of the claim says it.
    if (failure.code == kErrFileNotFound) throw PathError(kErrFileNotFound, settings.sessionFile);
    throw;
  }
  SessionRecord session = ParseSessionRecord(bytes);  // a record that is none stays as it is
  PendingBooking marked{bytes, false, DateText(DateOfClockTime(booking.now)), booking.now,
                        CurrentSessionEnd(settings.tempDir, session.fileSelected)};
  try {
    dos::WriteOwnFile(settings.sessionFile, FormPendingBooking(marked), false);
  } catch (const RunError&) {
    // A full disk: the claim is left as older programs left it, listed if this run is killed.
  }
  std::string claim = ClaimFileOf(settings);
  int code = RenameFile(settings.sessionFile, claim);
  if (code == kDosAccessDenied) {  // the claim name is taken, or the directory refuses the rename
    StoreLeftoverClaim(settings);
    code = RenameFile(settings.sessionFile, claim);
  }
  if (code != 0) {
    try {
      dos::WriteOwnFile(settings.sessionFile, bytes);
    } catch (const RunError&) {
      // Left marked: a later stop reads the same eight lines.
    }
    throw PathError(RunErrorOfRename(code), settings.sessionFile);
  }
  return {claim, bytes, marked};
}

// Unless a new record took its place meanwhile, the record is given back as it was.
void GiveBack(const Settings& settings, const Claim& claim) {
  try {
    dos::WriteOwnFile(claim.path, claim.record);
  } catch (const RunError&) {
    // Given back marked: a later stop reads the same eight lines.
  }
  RenameFile(claim.path, settings.sessionFile);
}

// Texts that can never be booked: kept or not, a later run could not book them either.
bool Unbookable(const RunError& failure) {
  return failure.code == kErrInputPastEnd || failure.code == kErrTypeMismatch ||
         failure.code == kErrBadFileName;
}

// The claim's session is booked and journaled, the claim noting first what each will change;
// a failure keeps it in the pending store with the time the session ended, or, where that fails
// too, gives the record back for a later stop.
void BookClaim(const Settings& settings, const Claim& taken, Booking& booking, bool& kept) {
  const std::string& claim = taken.path;
  // Not read back: under the claims' lock the claim holds what this run put there.
  const PendingBooking& pending = taken.pending;
  ClaimNotes notes = ClaimNotesIn(claim, pending);
  try {
    booking.end = pending.end;
    BookInto(settings, ParseSessionRecord(pending.record), booking, notes.noteImage);
  } catch (const RunError& failure) {
    kept = !pending.record.empty() && !Unbookable(failure) &&
           KeepFailedBooking(settings, claim, pending.record, booking);
    if (!kept) GiveBack(settings, taken);
    throw;
  } catch (...) {
    GiveBack(settings, taken);
    throw;
  }
  booking.journaled = Journaled(settings, booking, &notes.journal);
  try {
    dos::RemoveOwnFile(claim);
  } catch (const RunError&) {
    // The time is booked; the claim left behind shows the next run that it is.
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

Booking BookSession(const Settings& settings, bool lunch, bool& kept) {
  kept = false;
  Booking booking;
  booking.now = ClockText();
  booking.lunch = lunch;
  if (!lunch) {
    std::optional<OwnLock> claims = LockClaims(settings);
    BookClaim(settings, ClaimSessionRecord(settings, booking), booking, kept);
    return booking;
  }
  // A lunch claims nothing and leaves no claim behind: what it books is guarded by the job log's
  // and the journal's locks, and what it cannot book is kept as a new pending entry, whole.
  std::string bytes;
  try {
    bytes = ReadSessionBytes(settings.sessionFile);
    BookInto(settings, ParseSessionRecord(bytes), booking);
  } catch (const RunError& failure) {
    // The record stays for the afternoon; the span up to now waits in the store.
    kept =
        !bytes.empty() && !Unbookable(failure) && KeepFailedBooking(settings, {}, bytes, booking);
    throw;
  }
  booking.journaled = Journaled(settings, booking);
  return booking;
}

int LogSession(const Settings& settings, bool lunch) {
  std::vector<std::string> earlier = BookPending(settings);
  Booking booking;
  bool kept = false;
  try {
    booking = BookSession(settings, lunch, kept);
  } catch (const RunError& failure) {
    PrintSummaryLine("Could not Log-out");
    PrintSummaryLine(FailureReason(failure));
    if (kept) PrintSummaryLine(kKeptLine);
    for (const std::string& line : earlier) PrintSummaryLine(line);
    return 1;
  } catch (const std::bad_alloc&) {
    PrintSummaryLine("Could not Log-out");
    return 1;
  }
  bool journaled = booking.journaled;
  ClearScreen();
  for (const std::string& line : SummaryLines(booking)) PrintSummaryLine(line);
  for (const std::string& line : earlier) PrintSummaryLine(line);
  // The session runner says how the CAD program ended; a crash is worth a line.
  std::string note = CadEndNote(CadEndFromEnvironment());
  if (!note.empty()) PrintSummaryLine(note);
  if (journaled) return 0;
  PrintSummaryLine("Journal not written");
  return 1;
}
