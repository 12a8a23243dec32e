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
// not write fails here, with nothing booked). A claim that an earlier run left behind, killed
// after claiming, goes into the pending store first (as unconfirmed: it may be booked).
std::string ClaimSessionRecord(const Settings& settings) {
  // Another account's record, which a sticky directory would not let this one rename, is
  // refused with the reason; the open claim is checked again below.
  dos::CheckOwnDirectory(settings.sessionFile);
  dos::CheckOwnEntry(settings.sessionFile);
  std::string claim = ClaimFileOf(settings);
  int code = RenameFile(settings.sessionFile, claim);
  if (code == kDosAccessDenied) {  // the claim name is taken, or the directory refuses the rename
    StoreLeftoverClaim(settings);
    code = RenameFile(settings.sessionFile, claim);
  }
  if (code != 0) throw PathError(RunErrorOfRename(code), settings.sessionFile);
  return claim;
}

// Texts that can never be booked: kept or not, a later run could not book them either.
bool Unbookable(const RunError& failure) {
  return failure.code == kErrInputPastEnd || failure.code == kErrTypeMismatch ||
         failure.code == kErrBadFileName;
}

// The claim's bytes are booked; a failure keeps them in the pending store with the time the
// session ended, or, where that fails too, gives the record back for a later stop.
void BookClaim(const Settings& settings, const std::string& claim, Booking& booking, bool& kept) {
  std::optional<dos::SharedFile> held;
  std::string bytes;
  try {
    // Held until it is deleted: a later run that takes it for a killed run's claim cannot
    // move it meanwhile.
    held = dos::OpenShared(claim, dos::Access::Read, dos::Sharing::DenyReadWrite);
    dos::CheckOwnStatus(held->Status(), claim);
    bytes = held->ReadAll();
    BookInto(settings, ParseSessionRecord(bytes), booking);
  } catch (const RunError& failure) {
    held.reset();
    kept = !bytes.empty() && !Unbookable(failure) &&
           KeepFailedBooking(settings, claim, bytes, booking);
    if (!kept) RenameFile(claim, settings.sessionFile);  // unless a new one took its place
    throw;
  } catch (...) {
    held.reset();
    RenameFile(claim, settings.sessionFile);
    throw;
  }
  try {
    held->Delete();
  } catch (const RunError&) {
    // The time is booked; the claim left behind joins the store as unconfirmed, never booked.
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
    BookClaim(settings, ClaimSessionRecord(settings), booking, kept);
    return booking;
  }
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
  bool journaled = Journaled(settings, booking);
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
