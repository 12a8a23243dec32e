#pragma once
// The logger's side of the pending store (files/pending_store.h): keeping what a run could not
// book, booking it later with the end time that was kept, and listing what waits.
#include <string>
#include <string_view>
#include <vector>

#include "files/heartbeat.h"
#include "files/job_log.h"
#include "files/journal.h"
#include "files/pending_store.h"
#include "files/settings.h"
#include "util/run_error.h"

struct Booking;

// Told after "Could not Log-out" and its reason when the session waits in the store.
inline constexpr std::string_view kKeptLine =
    "The time is kept and booked by the next run (korvash /pending lists it).";

// The claim of the session record in its directory (kClaimFileName).
std::string ClaimFileOf(const Settings& settings);

// The claims' lock: this user's runs book, and take up what killed runs left, one at a time, so
// that whatever claim a run finds under it is no live run's. Waited for a few seconds; throws
// RunError (a sharing conflict) when it is not had. None where it cannot be made at all (a
// directory that the user may not write, where no run can claim anything either).
std::optional<OwnLock> LockClaims(const Settings& settings);

// For a claim file that holds pending (with the end of its booking): noteImage writes it anew
// with the job log's record that is about to change, and journal keeps there the offset of its
// line. A note that cannot be written (a full disk) does not stop the booking; one of the
// journal's offset keeps the line from being written. Under the claims' lock only this run writes
// the claim, so what it holds is kept here and never read back.
struct ClaimNotes {
  NoteImage noteImage;
  JournalLineClaim journal;
};
ClaimNotes ClaimNotesIn(const std::string& claim, const PendingBooking& pending);

// The line after "Could not Log-out": the DOS path and why ("F:\LOGS\501.LOG: access denied").
std::string FailureReason(const RunError& failure);

// Keeps a session that could not be booked, as its record's bytes with the end of booking:
// claim (a stop's) is first marked with that end, then renamed into the store; without a claim
// (a lunch) a new file is written there. False when it could not be kept.
bool KeepFailedBooking(const Settings& settings, const std::string& claim,
                       std::string_view recordBytes, const Booking& booking);

// Keeps a journal line (with its line feed) that could not be written, for the next run; false
// when it could not be kept either.
bool KeepJournalLine(const Settings& settings, std::string_view line);

// A claim of the session record that a killed run left behind joins the store: marked with its
// end (and the image that tells whether it is booked), as pending; without one (an older
// program's), as unconfirmed. Called under the claims' lock, so that no live run's claim is
// taken.
void StoreLeftoverClaim(const Settings& settings);

// Writes the journal lines that wait, then books every pending booking, each claimed by a rename
// first, with the end time that was kept; what fails stays pending. Gives one line for the user
// per booking made.
std::vector<std::string> BookPending(const Settings& settings);

// korvash /pending: the lines that list what still waits, pending or unconfirmed.
std::vector<std::string> PendingListing(const Settings& settings);
