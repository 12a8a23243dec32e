#pragma once
// The booking journal tarvelin.jnl beside the job logs: one UTF-8 line of tab-separated fields
// per booking, with a header line when the file is created. The job logs keep totals only;
// the journal says who booked when, for the reports.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/session_record.h"
#include "util/calendar.h"

inline constexpr std::string_view kJournalName = "tarvelin.jnl";
inline constexpr std::string_view kJournalHeader =
    "stop\tstart\tseconds\tuser\tjob\tsub\tdescription\tdrawing\tcommand\thost\thostdrawing\t"
    "cadend\n";
inline constexpr int kJournalFields = 12;
// Journals written before the drawing's host name and the CAD program's end were added.
inline constexpr std::string_view kOldJournalHeader =
    "stop\tstart\tseconds\tuser\tjob\tsub\tdescription\tdrawing\tcommand\thost\n";
inline constexpr int kOldJournalFields = 10;
// It names people: only the owner and the log directory's group may read it.
inline constexpr unsigned kJournalMode = 0660;

struct JournalEntry {
  CivilDate stopDate;
  std::string stopTime;  // "hh:mm:ss"
  int32_t seconds;       // elapsed, under a day
  SessionRecord session;
  std::string command;  // "stop" or "lunch"
  std::string host;
  std::string hostDrawing;  // the drawing's host file name, as the host spells it
  std::string cadEnd;       // how the CAD program ended; empty when unknown
};

// The line with its line feed: the start is the stop less the elapsed seconds, so a session
// across midnight starts the day before. Values lose their padding (trailing blanks) and any
// tab or line end in them becomes a blank; code page 437 becomes UTF-8 (the host name stays as
// it is when it is UTF-8 already).
std::string JournalLine(const JournalEntry& entry);

// The local date on which the clock showed stopTime: today, or yesterday when the day turned
// since stopTime was read.
CivilDate DateOfClockTime(std::string_view stopTime);
std::string WorkstationName();
// The chosen drawing's host file name: from the launcher's chosen file in tempDir, else the
// session record's drawing as the current directory holds it; empty without one.
std::string DrawingHostName(std::string_view tempDir, std::string_view fileSelected);

// What the journal takes from the workstation where a session ended: kept with a pending
// booking, so that a later run journals it as it was.
struct SessionEnd {
  std::string host;
  std::string hostDrawing;
  std::string cadEnd;
};
// This run's: the workstation's name, the chosen drawing of tempDir, the CAD end it was told.
SessionEnd CurrentSessionEnd(std::string_view tempDir, std::string_view fileSelected);

// A line that an earlier run may have written already: under the journal's lock, read() gives
// the offset where that run was about to write it (nullopt when none) or false when the line is
// no longer to be written, and note() is told the offset before the line goes there.
struct JournalLineClaim {
  std::function<bool(std::optional<int64_t>& offset)> read;
  std::function<void(int64_t offset)> note;
};

// Appends the line (and the header first into an empty journal) under an open that denies
// other writers, at a line start: a last line that lost its line feed is ended first. A write
// that fails is cut back, so no partial line stays. With a claim, a line that already stands at
// the claimed offset is not written again. Throws RunError.
void AppendToJournal(std::string_view journalPath, std::string_view line,
                     const JournalLineClaim* claim = nullptr);
std::string JournalPathOf(std::string_view logDir);

// Journals one booking into the journal of the log directory logDir (a DOS directory ending in
// a backslash): now and elapsed as "hh:mm:ss", as the booking had them; the drawing's host
// name from the chosen file of tempDir. Throws RunError.
void JournalBooking(std::string_view logDir, std::string_view tempDir, const SessionRecord& session,
                    std::string_view now, std::string_view elapsed, bool lunch);
