#pragma once
// The pending bookings: sessions that a stop or lunch run could not book, kept beside the
// session record in the temporary directory, one file of this user's own per session, until a
// later run books them. Runs book them one at a time, under the claims' lock; before a run
// changes the job log it notes in the file the record it is about to change, so that a later run
// can tell whether a run killed then had booked it. Files that older programs left claimed, and
// those whose record shows neither image, may or may not be booked ("unconfirmed") and are only
// listed, never booked again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_names.h"
#include "files/job_log.h"
#include "files/journal.h"

// One pending booking: the session record's bytes as it was read, how it ended and when.
struct PendingBooking {
  std::string record;   // the eight lines of the session record
  bool lunch = false;   // a lunch run's span; otherwise the stop of the session
  std::string endDate;  // "yyyy-mm-dd", empty when not known (a killed claim)
  std::string endTime;  // "hh:mm:ss", empty when not known
  // The workstation, drawing and CAD end as the session ended; an entry from before they were
  // kept has none, and is journaled with this run's workstation and neither of the others.
  std::optional<SessionEnd> end{};
  // "ended unseen": a session whose runner never got to the logger, moved here from the
  // session record; its end is when its runner last saw it alive (or its start).
  bool unseen = false;
  // A claim that a booking run is at work on: the job log's record it was about to change, the
  // journal's offset where it was about to write its line, and, for one left unconfirmed, the
  // bytes that a later run found in the record's place.
  std::optional<RecordImage> image{};
  std::optional<int64_t> journalOffset{};
  std::string found{};
};

// The file's bytes: the record's eight lines, then how and when it ended.
std::string FormPendingBooking(const PendingBooking& booking);
// The booking of a file's bytes; a session record alone (a claim that a run left behind) gives
// one without its end. Throws RunError for fewer than eight lines, and for an end on a date
// that the calendar does not have (the error's detail says so).
PendingBooking ParsePendingBooking(std::string_view bytes);

// A journal line that a run could not write after it had booked the job log: the next run
// writes it. While one is written it is claimed (kClaimedJournalExtension) and holds the offset
// where that run was about to write it, so that a run killed then is never written twice.
struct PendingJournalLine {
  std::string line;               // without its line feed
  std::optional<int64_t> offset;  // where a run was about to write it
};
std::string FormPendingJournalLine(const PendingJournalLine& pending);
// Throws RunError for bytes without the line.
PendingJournalLine ParsePendingJournalLine(std::string_view bytes);

struct PendingFile {
  std::string dosPath;
  bool unconfirmed = false;
};
struct PendingStore {
  std::vector<PendingFile> files;         // in the order of their names
  std::vector<std::string> journalLines;  // pending or claimed, in the order of their names
  bool claimLeft = false;                 // a claim of the session record stands beside them
};
// The pending and unconfirmed files in tempDir (a DOS directory ending in a backslash), found
// in one directory search.
PendingStore FindPendingStore(std::string_view tempDir);
inline std::vector<PendingFile> ListPendingFiles(std::string_view tempDir) {
  return FindPendingStore(tempDir).files;
}
// A name in tempDir with the extension that no file has yet.
std::string FreshPendingName(std::string_view tempDir, std::string_view extension);
// The same file's name with the other extension.
std::string WithExtension(std::string_view dosPath, std::string_view extension);
// Renames the file into the store under a name of its own; a name that another run took
// meanwhile is passed by. False when it could not be moved.
bool RenameIntoStore(const std::string& from, std::string_view tempDir, std::string_view extension);
