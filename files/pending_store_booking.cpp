#include "files/pending_store_booking.h"

#include "files/job_log.h"
#include "files/job_log_booking.h"
#include "files/journal.h"
#include "files/pending_store.h"
#include "shared/clock_text.h"
#include "shared/failure_message.h"
#include "util/dos/dos_fs.h"
#include "util/dos/own_file.h"
#include "util/dos/shared_file.h"
#include "util/file_services.h"
#include "util/strings.h"

namespace {

// What a user can act on, in the words of a file server's client.
std::string ReasonOf(int code) {
  switch (code) {
    case kErrPathFileAccess:
      return "access denied";
    case kErrPermissionDenied:
      return "sharing conflict";
    case kErrDiskFull:
      return "disk full";
    case kErrDiskNotReady:
      return "not ready";
    default:
      return FailureMessage(code);
  }
}

// Into the store under a name of its own; a name that another run took meanwhile is passed by.
bool RenameInto(const std::string& from, std::string_view tempDir, std::string_view extension) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    int code = RenameFile(from, FreshPendingName(tempDir, extension));
    if (code == 0) return true;
    if (code != kDosAccessDenied) return false;
  }
  return false;
}

std::string SessionText(const SessionRecord& session) {
  return FitText(session.jobNumber, 5) + "." + FitText(session.subNumber, 3);
}

std::string BookedLine(const Booking& booking, bool journaled) {
  // A session too short to book is done with all the same; the line says so.
  return std::string(booking.booked ? "Booked what was pending: " : "Pending, not booked: ") +
         SessionText(booking.session) + " " + booking.session.startingTime + " to " + booking.now +
         "  " + booking.elapsed + (journaled ? "" : "  (journal not written)");
}

// Claimed, booked and confirmed; what fails before the booking stood goes back to wait.
std::optional<std::string> BookOne(const Settings& settings, const PendingFile& file) {
  std::string claimed = WithExtension(file.dosPath, kUnconfirmedExtension);
  if (RenameFile(file.dosPath, claimed) != 0) return std::nullopt;  // another run took it
  Booking booking;
  try {
    PendingBooking pending = ParsePendingBooking(dos::ReadOwnFile(claimed));
    if (pending.endTime.empty()) throw RunError(kErrInputPastEnd);
    booking.now = pending.endTime;
    booking.date = ParseDateText(pending.endDate);
    booking.lunch = pending.lunch;
    BookInto(settings, ParseSessionRecord(pending.record), booking);
  } catch (const RunError&) {
    RenameFile(claimed, file.dosPath);
    return std::nullopt;
  }
  bool journaled = Journaled(settings, booking);
  try {
    dos::RemoveFile(claimed);
  } catch (const RunError&) {
    // Booked: left unconfirmed, it is listed but never booked again.
  }
  return BookedLine(booking, journaled);
}

std::string ListingLine(const PendingFile& file) {
  std::string name = file.dosPath.substr(file.dosPath.rfind('\\') + 1);
  try {
    PendingBooking pending = ParsePendingBooking(dos::ReadOwnFile(file.dosPath));
    SessionRecord session = ParseSessionRecord(pending.record);
    std::string span = session.startingTime + " to " +
                       (pending.endTime.empty() ? "?" : pending.endTime + " on " + pending.endDate);
    std::string kind = pending.lunch ? "lunch" : "stop";
    if (file.unconfirmed) {
      return "unconfirmed  " + SessionText(session) + "  " + span + "  " + name +
             ": its run ended while booking it; see whether " + JobLogName(session.jobNumber) +
             " holds it before booking it by hand";
    }
    return "pending      " + SessionText(session) + "  " + span + "  (" + kind + ")  " + name;
  } catch (const RunError& failure) {
    return "unreadable   " + name + ": " + FailureReason(failure);
  }
}

}  // namespace

std::string ClaimFileOf(const Settings& settings) {
  return settings.tempDir + std::string(kClaimFileName);
}

std::string FailureReason(const RunError& failure) {
  if (!failure.detail.empty()) return failure.detail;
  if (!failure.cause.empty()) return FailureCause(failure);
  std::string reason = ReasonOf(failure.code);
  return failure.path.empty() ? reason : failure.path + ": " + reason;
}

bool KeepFailedBooking(const Settings& settings, const std::string& claim,
                       std::string_view recordBytes, const Booking& booking) {
  PendingBooking pending{std::string(recordBytes), booking.lunch,
                         DateText(booking.date.value_or(DateOfClockTime(booking.now))),
                         booking.now};
  try {
    std::string bytes = FormPendingBooking(pending);
    if (claim.empty()) {
      dos::WriteOwnFile(FreshPendingName(settings.tempDir, kPendingExtension), bytes);
      return true;
    }
    // Marked first: a run killed from here on leaves a claim that is known not to be booked.
    dos::WriteOwnFile(claim, bytes);
    return RenameInto(claim, settings.tempDir, kPendingExtension);
  } catch (const RunError&) {
    return false;
  }
}

void StoreLeftoverClaim(const Settings& settings) {
  std::string claim = ClaimFileOf(settings);
  try {
    // A running stop holds its claim: the open waits for it and fails, leaving it alone.
    dos::SharedFile held = dos::OpenShared(claim, dos::Access::Read, dos::Sharing::DenyReadWrite);
    bool ended = false;
    try {
      ended = !ParsePendingBooking(held.ReadAll()).endTime.empty();
    } catch (const RunError&) {
      // Too short to book: listed as unconfirmed.
    }
    RenameInto(claim, settings.tempDir, ended ? kPendingExtension : kUnconfirmedExtension);
  } catch (const RunError&) {
    // Held, or not to be read: a later run tries again.
  }
}

std::vector<std::string> BookPending(const Settings& settings) {
  std::vector<std::string> lines;
  try {
    PendingStore store = FindPendingStore(settings.tempDir);
    if (store.claimLeft) {
      StoreLeftoverClaim(settings);
      store = FindPendingStore(settings.tempDir);
    }
    for (const PendingFile& file : store.files) {
      if (file.unconfirmed) continue;
      if (std::optional<std::string> line = BookOne(settings, file)) lines.push_back(*line);
    }
  } catch (const RunError&) {
    // A store that cannot be read waits for a later run; the session's own booking goes on.
  }
  return lines;
}

std::vector<std::string> PendingListing(const Settings& settings) {
  std::vector<PendingFile> files = ListPendingFiles(settings.tempDir);
  if (files.empty()) return {"No bookings are pending in " + settings.tempDir + "."};
  std::vector<std::string> lines = {"Bookings waiting in " + settings.tempDir + ":"};
  for (const PendingFile& file : files) lines.push_back(ListingLine(file));
  return lines;
}
