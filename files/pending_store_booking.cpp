#include "files/pending_store_booking.h"

#include <chrono>
#include <memory>
#include <thread>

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

// Longer than a booking takes on a loaded machine: the runs of one user rarely meet.
constexpr std::chrono::seconds kClaimLockWait{10};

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

std::string SessionText(const SessionRecord& session) {
  return FitText(session.jobNumber, 5) + "." + FitText(session.subNumber, 3);
}

std::string BookedLine(const Booking& booking, bool journaled) {
  // A session too short to book is done with all the same; the line says so.
  return std::string(booking.booked ? "Booked what was pending: " : "Pending, not booked: ") +
         SessionText(booking.session) + " " + booking.session.startingTime + " to " + booking.now +
         "  " + booking.elapsed + (journaled ? "" : "  (journal not written)");
}

// Booked under the claims' lock, as its image says: booked anew unless the log shows that a
// killed run booked it; one that shows neither image is left unconfirmed with what was found.
// What fails before the booking stood waits again.
std::optional<std::string> BookOne(const Settings& settings, const PendingFile& file) {
  Booking booking;
  ClaimNotes notes;
  try {
    PendingBooking pending = ParsePendingBooking(dos::ReadOwnFile(file.dosPath));
    if (pending.endTime.empty()) throw RunError(kErrInputPastEnd);
    booking.now = pending.endTime;
    booking.date = ParseDateText(pending.endDate);
    booking.lunch = pending.lunch;
    booking.end = pending.end.value_or(SessionEnd{WorkstationName(), "", ""});
    std::string found;
    notes = ClaimNotesIn(file.dosPath, pending);
    ImageShows shown = BookInto(settings, ParseSessionRecord(pending.record), booking,
                                notes.noteImage, pending.image ? &*pending.image : nullptr, &found);
    if (shown == ImageShows::Other) {
      pending.found = found;
      dos::WriteOwnFile(file.dosPath, FormPendingBooking(pending));
      RenameFile(file.dosPath, WithExtension(file.dosPath, kUnconfirmedExtension));
      return std::nullopt;
    }
  } catch (const RunError&) {
    return std::nullopt;
  }
  bool journaled = Journaled(settings, booking, &notes.journal);
  try {
    dos::RemoveOwnFile(file.dosPath);
  } catch (const RunError&) {
    // Booked: the next run finds its image booked and confirms it.
  }
  return BookedLine(booking, journaled);
}

// Claimed by a rename, then written under the journal's lock unless it stands there already;
// one that a killed run left claimed is taken up as it is. What fails waits again.
void WriteJournalLine(const Settings& settings, const std::string& dosPath) {
  std::string claimed = WithExtension(dosPath, kClaimedJournalExtension);
  bool claimedHere = dosPath != claimed;
  if (claimedHere && RenameFile(dosPath, claimed) != 0) return;  // another run took it
  try {
    std::optional<std::string> bytes = dos::ReadOwnFileIfPresent(claimed);
    if (!bytes) return;
    std::string text = ParsePendingJournalLine(*bytes).line;
    // Read again under the lock: of two runs that find the same claimed line, the later one
    // sees where the first wrote it, or finds it gone.
    JournalLineClaim claim{
        [&](std::optional<int64_t>& offset) {
          std::optional<std::string> now = dos::ReadOwnFileIfPresent(claimed);
          if (now) offset = ParsePendingJournalLine(*now).offset;
          return now.has_value();
        },
        [&](int64_t offset) {
          dos::WriteOwnFile(claimed, FormPendingJournalLine({text, offset}), false);
        }};
    AppendToJournal(JournalPathOf(settings.logDir), text + "\n", &claim);
    dos::RemoveOwnFile(claimed);
  } catch (const RunError&) {
    // One found claimed may be another run's at work: it stays claimed for the run after.
    if (claimedHere) RenameFile(claimed, dosPath);
  }
}

std::string ListingLine(const PendingFile& file) {
  std::string name = file.dosPath.substr(file.dosPath.rfind('\\') + 1);
  try {
    PendingBooking pending = ParsePendingBooking(dos::ReadOwnFile(file.dosPath));
    SessionRecord session = ParseSessionRecord(pending.record);
    std::string span = session.startingTime + " to " +
                       (pending.endTime.empty() ? "?" : pending.endTime + " on " + pending.endDate);
    std::string kind = pending.unseen  ? "ended unseen, last seen " + pending.endTime.substr(0, 5)
                       : pending.lunch ? "lunch"
                                       : "stop";
    if (file.unconfirmed) {
      std::string found = pending.found;
      found.erase(found.find_last_not_of(" \r\n") + 1);
      if (!pending.found.empty()) {
        return "unconfirmed  " + SessionText(session) + "  " + span + "  " + name + ": " +
               JobLogName(session.jobNumber) + " holds neither the line before its booking nor " +
               "after it, but: " + found;
      }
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

std::optional<OwnLock> LockClaims(const Settings& settings) {
  std::string path = settings.tempDir + std::string(kClaimLockName);
  auto deadline = std::chrono::steady_clock::now() + kClaimLockWait;
  for (;;) {
    std::optional<OwnLock> lock;
    try {
      lock = OwnLock::Take(path, true);
    } catch (const RunError&) {
      return std::nullopt;
    }
    if (lock) return lock;
    if (std::chrono::steady_clock::now() >= deadline) throw PathError(kErrPermissionDenied, path);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ClaimNotes ClaimNotesIn(const std::string& claim, const PendingBooking& pending) {
  auto held = std::make_shared<PendingBooking>(pending);
  auto write = [claim, held] {
    // Against a kill, not a power loss: the claim need not reach the disk.
    dos::WriteOwnFile(claim, FormPendingBooking(*held), false);
  };
  return {[held, write](const RecordImage& image) {
            held->image = image;
            held->found.clear();
            try {
              write();
            } catch (const RunError&) {
              // Only a run killed in this booking would have needed it.
            }
          },
          {[held](std::optional<int64_t>& offset) {
             offset = held->journalOffset;
             return true;
           },
           [held, write](int64_t offset) {
             held->journalOffset = offset;
             write();
           }}};
}

std::string FailureReason(const RunError& failure) {
  if (!failure.detail.empty()) return failure.detail;
  if (!failure.cause.empty()) return FailureCause(failure);
  std::string reason = ReasonOf(failure.code);
  return failure.path.empty() ? reason : failure.path + ": " + reason;
}

bool KeepFailedBooking(const Settings& settings, const std::string& claim,
                       std::string_view recordBytes, const Booking& booking) {
  PendingBooking pending{
      std::string(recordBytes), booking.lunch,
      DateText(booking.date.value_or(DateOfClockTime(booking.now))), booking.now,
      booking.end.value_or(CurrentSessionEnd(settings.tempDir, booking.session.fileSelected))};
  try {
    std::string bytes = FormPendingBooking(pending);
    if (claim.empty()) {
      dos::WriteOwnFile(FreshPendingName(settings.tempDir, kPendingExtension), bytes);
      return true;
    }
    // Marked first: a run killed from here on leaves a claim that is known not to be booked.
    dos::WriteOwnFile(claim, bytes);
    return RenameIntoStore(claim, settings.tempDir, kPendingExtension);
  } catch (const RunError&) {
    return false;
  }
}

bool KeepJournalLine(const Settings& settings, std::string_view line) {
  std::string_view text = line.substr(0, line.find('\n'));
  try {
    dos::WriteOwnFile(FreshPendingName(settings.tempDir, kJournalLineExtension),
                      FormPendingJournalLine({std::string(text), std::nullopt}));
    return true;
  } catch (const RunError&) {
    return false;
  }
}

void StoreLeftoverClaim(const Settings& settings) {
  std::string claim = ClaimFileOf(settings);
  try {
    bool ended = false;
    try {
      ended = !ParsePendingBooking(dos::ReadOwnFile(claim)).endTime.empty();
    } catch (const RunError& failure) {
      if (failure.code == kErrFileNotFound) return;
      // Too short to book: listed as unconfirmed.
    }
    // With its end, it is known not to be booked, or it holds the image that tells.
    RenameIntoStore(claim, settings.tempDir, ended ? kPendingExtension : kUnconfirmedExtension);
  } catch (const RunError&) {
    // Not to be read: a later run tries again.
  }
}

std::vector<std::string> BookPending(const Settings& settings) {
  std::vector<std::string> lines;
  try {
    PendingStore store = FindPendingStore(settings.tempDir);
    if (store.files.empty() && store.journalLines.empty() && !store.claimLeft) return lines;
    std::optional<OwnLock> lock = LockClaims(settings);
    if (store.claimLeft) {
      StoreLeftoverClaim(settings);
      store = FindPendingStore(settings.tempDir);
    }
    for (const std::string& line : store.journalLines) WriteJournalLine(settings, line);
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
  PendingStore store = FindPendingStore(settings.tempDir);
  if (store.files.empty() && store.journalLines.empty()) {
    return {"No bookings are pending in " + settings.tempDir + "."};
  }
  std::vector<std::string> lines = {"Bookings waiting in " + settings.tempDir + ":"};
  for (const PendingFile& file : store.files) lines.push_back(ListingLine(file));
  for (const std::string& file : store.journalLines) {
    lines.push_back("journal      " + file.substr(file.rfind('\\') + 1) +
                    ": booked, its journal line is written by the next run");
  }
  return lines;
}
