/*
 * Builds one tab-separated line for a finished booking and appends it to the log directory's
 * journal. JournalBooking collects where and how the session ended, fills a JournalEntry, and
 * hands the text of JournalLine to AppendToJournal. The append holds the journal open with other
 * writers denied from the size check to the close, so the offset it computes stays the end of the
 * file. A caller that may be repeating an interrupted append passes a claim, which is read before
 * the write and told the new offset just ahead of it.
 */
#include "files/journal.h"

#include <unistd.h>

#include <optional>

#include "files/launch_files_chosen.h"
#include "shared/cad_end.h"
#include "util/calendar.h"
#include "util/cp437.h"
#include "util/dos/paths.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

namespace {

// Tabs and line ends become blanks before the trim, so trailing ones go too: "A\tB\r\n" ends as "A
// B". A tab left inside a value would shift every later field of the journal line.
std::string OneLine(std::string_view value) {
  std::string text(value);
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  // For a text of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so everything is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Field(std::string_view value) {
  return Cp437ToUtf8(OneLine(value));
}

// The lead byte tells how many continuation bytes must follow, with 9 marking a byte that cannot
// lead. C3 A9 passes, as C3 asks for one more byte and A9 has the top bits 10; a lone 82 falls
// below C2 and is turned down. An empty text passes.
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t more = lead < 0x80   ? 0
                  : lead < 0xC2 ? 9
                  : lead < 0xE0 ? 1
                  : lead < 0xF0 ? 2
                  : lead < 0xF5 ? 3
                                : 9;
    // Checked before the inner loop reads ahead, so a sequence cut off at the end of the text is
    // never read past it.
    if (more == 9 || text.size() - i - 1 < more) return false;
    for (; more > 0; --more) {
      // This moves the outer index as well, so the next round starts at the byte after the
      // sequence.
      if ((static_cast<unsigned char>(text[++i]) & 0xC0) != 0x80) return false;
    }
  }
  return true;
}

// A host name is UTF-8 as the host spells it; other bytes are taken for code page 437.
std::string HostField(std::string_view value) {
  std::string text = OneLine(value);
  return IsUtf8(text) ? text : Cp437ToUtf8(text);
}

}  // namespace

std::string JournalLine(const JournalEntry& entry) {
  int32_t stop = TimeToSeconds(entry.stopTime);
  int32_t start = stop - entry.seconds;
  CivilDate startDate = entry.stopDate;
  // A stop at 00:10:00 is second 600; with 1800 elapsed the start is -1200, which becomes 85200,
  // or 23:40:00 of the day before. One step back is enough because the elapsed time is under a
  // day.
  if (start < 0) {
    start += kSecondsPerDay;
    startDate = AddDays(startDate, -1);
  }
  const SessionRecord& s = entry.session;
  std::string line = IsoDateTime(entry.stopDate, stop) + '\t' + IsoDateTime(startDate, start) +
                     '\t' + std::to_string(entry.seconds);
  // The order has to match kJournalHeader: three fields above, seven here and two below make the
  // twelve of kJournalFields.
  for (std::string_view value :
       {std::string_view(s.userName), std::string_view(s.jobNumber), std::string_view(s.subNumber),
        std::string_view(s.jobDescription), std::string_view(s.fileSelected),
        std::string_view(entry.command), std::string_view(entry.host)}) {
    line += '\t';
    line += Field(value);
  }
  for (std::string_view value :
       {std::string_view(entry.hostDrawing), std::string_view(entry.cadEnd)}) {
    line += '\t';
    line += HostField(value);
  }
  line += '\n';
  return line;
}

CivilDate DateOfClockTime(std::string_view stopTime) {
  LocalDateTime now = LocalNow();
  // With stopTime 23:59:50 and the clock now at 00:00:05, 5 is less than 86390 and the date is
  // yesterday's. Equal times count as today. This holds only while less than a day has passed
  // since stopTime was read.
  return now.secondOfDay < TimeToSeconds(stopTime) ? AddDays(now.date, -1) : now.date;
}

std::string WorkstationName() {
  char name[256] = {};
  // One byte less than the array is offered, so the zero in the last place ends the name even if
  // it is cut to fit.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string DrawingHostName(std::string_view tempDir, std::string_view fileSelected) {
  std::optional<std::string> host;
  if (std::optional<ChosenFile> chosen = ReadChosenFile(tempDir)) host = chosen->hostPath;
  if (!host) {
    std::string drawing = OneLine(fileSelected);
    if (drawing.empty()) return "";
    try {
      host = dos::FindHostEntry(drawing).value_or(dos::HostEntry{}).path;
    } catch (const RunError&) {
      // A failed lookup costs the line only this field; the booking is still journaled.
      return "";
    }
  }
  return std::string(dos::HostNameOf(*host));
}

namespace {

// Read access as well where the site allows it, to see the last byte and a claimed line; a site
// may let the workstations write the journal but not read it.
dos::SharedFile OpenJournal(std::string_view journalPath, bool& readable) {
  readable = true;
  try {
    return dos::OpenShared(journalPath, dos::Access::ReadWrite, dos::Sharing::DenyWrite,
                           dos::Disposition::OpenOrCreate, dos::LastLink::Refuse, kJournalMode);
  } catch (const RunError& failure) {
    // Only a refused access leads to the second, write-only open. Other failures go to the caller,
    // as does a failure of that second open.
    if (failure.code != kErrPathFileAccess) throw;
  }
  readable = false;
  return dos::OpenShared(journalPath, dos::Access::Write, dos::Sharing::DenyWrite,
                         dos::Disposition::OpenOrCreate, dos::LastLink::Refuse, kJournalMode);
}

bool Holds(const dos::SharedFile& journal, int64_t offset, std::string_view line) {
  // The whole line is compared, so one that was cut short does not match and gets written again.
  return offset >= 0 && journal.ReadAt(offset, line.size()) == line;
}

}  // namespace

void AppendToJournal(std::string_view journalPath, std::string_view line,
                     const JournalLineClaim* claim) {
  bool readable = false;
  dos::SharedFile journal = OpenJournal(journalPath, readable);
  int64_t size = journal.SizeWhenOpened();  // it denies writing
  // The claim is asked once the journal is open, so no other run can append between this check and
  // the write.
  if (claim != nullptr) {
    std::optional<int64_t> claimed;
    if (!claim->read(claimed)) return;
    // Unreadable, the journal cannot show it: the line is written.
    if (claimed && readable && Holds(journal, *claimed, line)) return;
  }
  std::string text;
  if (size == 0) {
    text = kJournalHeader;
  } else if (readable && journal.ReadAt(size - 1, 1) != "\n") {
    text = "\n";  // a cut line stays cut, but the next one starts whole
  }
  // The offset is where the line itself begins, past a header or an added line feed: in a journal
  // of 500 bytes with a cut last line it is 501. Noted before the write, it lets a later run tell
  // both cases apart: the line stands there, or it was never finished.
  if (claim != nullptr) claim->note(size + static_cast<int64_t>(text.size()));
  text += line;
  try {
    // Header or line feed and line go out as one text from the old end, so cutting back to size
    // removes all of it.
    journal.WriteAt(size, text);
  } catch (const RunError&) {
    journal.Truncate(size);
    throw;
  }
  journal.Close();
}

std::string JournalPathOf(std::string_view logDir) {
  return std::string(logDir) + std::string(kJournalName);
}

SessionEnd CurrentSessionEnd(std::string_view tempDir, std::string_view fileSelected) {
  return {WorkstationName(), DrawingHostName(tempDir, fileSelected), CadEndFromEnvironment()};
}

void JournalBooking(std::string_view logDir, std::string_view tempDir, const SessionRecord& session,
                    std::string_view now, std::string_view elapsed, bool lunch) {
  SessionEnd end = CurrentSessionEnd(tempDir, session.fileSelected);
  JournalEntry entry{
      DateOfClockTime(now),     std::string(now), TimeToSeconds(elapsed), session,
      lunch ? "lunch" : "stop", end.host,         end.hostDrawing,        end.cadEnd};
  // No claim is passed, so calling this twice for one booking writes two lines.
  AppendToJournal(JournalPathOf(logDir), JournalLine(entry));
}
