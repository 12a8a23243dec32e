/*
 * Turns unfinished bookings and journal lines into text and back, and finds, names and moves their
 * files in the temporary directory. A booking is the session record's eight lines followed by
 * keyed lines, which the parser recognises by their keys. A file's extension tells its kind, so
 * FindPendingStore sorts the files by name alone without opening them. RenameIntoStore takes its
 * target from FreshPendingName and tries again when that name turns out to be refused.
 */
#include "files/pending_store.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "shared/text_file.h"
#include "util/calendar.h"
#include "util/file_services.h"
#include "util/run_error.h"

namespace {

constexpr size_t kRecordLines = 8;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEndingKey = "Ending=";  // "stop 2026-03-04 11:40:30"
constexpr std::string_view kHostKey = "Host=";
constexpr std::string_view kDrawingKey = "Drawing=";
constexpr std::string_view kCadEndKey = "CadEnd=";
constexpr std::string_view kMarkKey = "Mark=";
constexpr std::string_view kUnseenMark = "ended unseen";
constexpr std::string_view kImageAtKey = "Record At=";
constexpr std::string_view kBeforeKey = "Record Before=";  // hexadecimal, as every image
constexpr std::string_view kAfterKey = "Record After=";
constexpr std::string_view kJournalAtKey = "Journal At=";
constexpr std::string_view kFoundKey = "Record Found=";
constexpr std::string_view kJournalKey = "Journal=";
constexpr std::string_view kOffsetKey = "Offset=";
// Enough for the keyed lines after the record, in any order.
constexpr size_t kMostLines = kRecordLines + 16;
constexpr uint8_t kFilesOnly = 0;

// A missing key and an empty value both give an empty text; callers that must tell them apart test
// the key first.
std::string ValueAfter(std::string_view line, std::string_view key) {
  return line.starts_with(key) ? std::string(line.substr(key.size())) : std::string();
}

// A host's names may hold any byte; the file's line ends must stay its own.
std::string KeyedLine(std::string_view key, std::string_view value) {
  std::string line = std::string(key) + std::string(value);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line + std::string(kLineEnd);
}

// Hexadecimal keeps record bytes such as CR and LF intact, which KeyedLine would otherwise turn
// into blanks.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (char c : bytes) {
    // Without the cast, a byte from 80 up would be negative where char is signed and index outside
    // the digits.
    text += kDigits[static_cast<unsigned char>(c) >> 4];
    text += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return text;
}

// Accepts only the lower-case digits that Hex writes: "4a" is 4 * 16 + 10, or 74. An empty text is
// valid and gives no bytes, which is not the same as nullopt.
std::optional<std::string> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int value = 0;
    for (char c : text.substr(i, 2)) {
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    bytes += static_cast<char>(value);
  }
  return bytes;
}

std::optional<int64_t> Offset(std::string_view text) {
  // Eighteen digits always fit into 64 bits, so stoll cannot throw. Signs and blanks are refused
  // with every other non-digit.
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoll(std::string(text));
}

// The image lines, all three or none.
std::optional<RecordImage> ReadImage(const std::vector<std::string_view>& lines) {
  std::optional<int64_t> at;
  std::optional<std::string> before, after;
  for (std::string_view line : lines) {
    if (line.starts_with(kImageAtKey)) at = Offset(line.substr(kImageAtKey.size()));
    if (line.starts_with(kBeforeKey)) before = FromHex(line.substr(kBeforeKey.size()));
    if (line.starts_with(kAfterKey)) after = FromHex(line.substr(kAfterKey.size()));
  }
  // An empty "before" is accepted, an empty "after" is not.
  if (!at || !before || !after || after->empty()) return std::nullopt;
  return RecordImage{*at, *before, *after};
}

// "stop yyyy-mm-dd hh:mm:ss" or "lunch ...": anything else is an end not known.
void ReadEnding(std::string_view ending, PendingBooking& booking) {
  size_t blank = ending.find(' ');
  // After the word come a blank, 10 characters of date, a blank and 8 of time, 20 in all. In "stop
  // 2026-03-04 11:40:30" the blank is at 4 and the size is 24, so the date starts at 5 and the
  // time at 16. Any other length leaves the date and time as they were.
  if (blank == std::string::npos || ending.size() != blank + 20) return;
  booking.lunch = ending.substr(0, blank) == "lunch";
  booking.endDate = ending.substr(blank + 1, 10);
  booking.endTime = ending.substr(blank + 12, 8);
}

}  // namespace

std::string FormPendingBooking(const PendingBooking& booking) {
  std::vector<std::string_view> lines = SplitLines(booking.record, kRecordLines);
  std::string bytes;
  for (std::string_view line : lines) {
    bytes += line;
    bytes += kLineEnd;
  }
  // Written even when the end is unknown: with empty date and time it is too short for ReadEnding,
  // so it reads back as unknown.
  bytes += std::string(kEndingKey) + (booking.lunch ? "lunch " : "stop ") + booking.endDate + " " +
           booking.endTime + std::string(kLineEnd);
  // The host line has to come first, because the parser creates booking.end there and skips a
  // drawing or CAD end line that precedes it.
  if (booking.end) {
    bytes += KeyedLine(kHostKey, booking.end->host) +
             KeyedLine(kDrawingKey, booking.end->hostDrawing) +
             KeyedLine(kCadEndKey, booking.end->cadEnd);
  }
  if (booking.unseen) bytes += KeyedLine(kMarkKey, kUnseenMark);
  if (booking.image) {
    bytes += KeyedLine(kImageAtKey, std::to_string(booking.image->offset)) +
             KeyedLine(kBeforeKey, Hex(booking.image->before)) +
             KeyedLine(kAfterKey, Hex(booking.image->after));
  }
  if (booking.journalOffset) {
    bytes += KeyedLine(kJournalAtKey, std::to_string(*booking.journalOffset));
  }
  if (!booking.found.empty()) bytes += KeyedLine(kFoundKey, Hex(booking.found));
  return bytes;
}

PendingBooking ParsePendingBooking(std::string_view bytes) {
  std::vector<std::string_view> lines = SplitLines(bytes, kMostLines);
  // The record needs all its lines; the keyed ones may be missing.
  if (lines.size() < kRecordLines) throw RunError(kErrInputPastEnd);
  PendingBooking booking;
  for (size_t i = 0; i < kRecordLines; ++i) {
    booking.record += std::string(lines[i]) + std::string(kLineEnd);
  }
  // Lines with unknown keys are passed over. Those of the record image are left to ReadImage,
  // which needs to see them together.
  for (size_t i = kRecordLines; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.starts_with(kEndingKey)) ReadEnding(ValueAfter(line, kEndingKey), booking);
    if (line.starts_with(kMarkKey)) booking.unseen = ValueAfter(line, kMarkKey) == kUnseenMark;
    if (line.starts_with(kJournalAtKey))
      booking.journalOffset = Offset(ValueAfter(line, kJournalAtKey));
    if (line.starts_with(kFoundKey))
      booking.found = FromHex(ValueAfter(line, kFoundKey)).value_or("");
    // Even an empty host value creates booking.end, so a workstation without a name still differs
    // from an end that was not recorded. A second host line would start afresh and drop the
    // drawing and CAD end read so far.
    if (line.starts_with(kHostKey)) booking.end.emplace().host = ValueAfter(line, kHostKey);
    if (!booking.end) continue;  // the others follow the workstation's line
    if (line.starts_with(kDrawingKey)) booking.end->hostDrawing = ValueAfter(line, kDrawingKey);
    if (line.starts_with(kCadEndKey)) booking.end->cadEnd = ValueAfter(line, kCadEndKey);
  }
  booking.image = ReadImage({lines.begin() + kRecordLines, lines.end()});
  // Booked on a day that never was, the time would land where no report finds it.
  if (!booking.endTime.empty() && !ParseDateText(booking.endDate)) {
    throw RunError(kErrTypeMismatch, "its end date " + booking.endDate + " is no date");
  }
  return booking;
}

std::string FormPendingJournalLine(const PendingJournalLine& pending) {
  // KeyedLine turns a line feed inside pending.line into a blank, so the text read back does not
  // carry one.
  std::string bytes = KeyedLine(kJournalKey, pending.line);
  if (pending.offset) bytes += KeyedLine(kOffsetKey, std::to_string(*pending.offset));
  return bytes;
}

PendingJournalLine ParsePendingJournalLine(std::string_view bytes) {
  std::vector<std::string_view> lines = SplitLines(bytes, 2);
  if (lines.empty() || !lines[0].starts_with(kJournalKey)) throw RunError(kErrInputPastEnd);
  PendingJournalLine pending{ValueAfter(lines[0], kJournalKey), std::nullopt};
  std::string offset = lines.size() > 1 ? ValueAfter(lines[1], kOffsetKey) : "";
  // A missing or malformed offset is no failure: the line is kept and merely has no offset. The
  // limit of 18 digits keeps stoll in range.
  if (!offset.empty() && offset.find_first_not_of("0123456789") == std::string::npos &&
      offset.size() < 19) {
    pending.offset = std::stoll(offset);
  }
  return pending;
}

// One search for everything: every run of the logger makes it.
PendingStore FindPendingStore(std::string_view tempDir) {
  PendingStore store;
  SearchRecord search;
  std::string pattern = std::string(tempDir) + "*.*";
  for (int code = FindFirst(search, pattern, kFilesOnly); code == 0; code = FindNext(search)) {
    std::string name = SearchName(search);
    if (name == kClaimFileName) store.claimLeft = true;
    std::string_view extension = std::string_view(name).substr(name.rfind('.') + 1);
    // Both kinds of journal line go into one list without a mark, whereas a booking file carries
    // whether it is unconfirmed.
    if (extension == kJournalLineExtension || extension == kClaimedJournalExtension) {
      store.journalLines.push_back(std::string(tempDir) + name);
    }
    if (extension != kPendingExtension && extension != kUnconfirmedExtension) continue;
    store.files.push_back({std::string(tempDir) + name, extension == kUnconfirmedExtension});
  }
  // Sorting gives each run the same order whatever the directory search returns. It is not the
  // order of age, as FreshPendingName's names do not rise with time.
  std::sort(store.files.begin(), store.files.end(),
            [](const PendingFile& a, const PendingFile& b) { return a.dosPath < b.dosPath; });
  std::sort(store.journalLines.begin(), store.journalLines.end());
  return store;
}

std::string FreshPendingName(std::string_view tempDir, std::string_view extension) {
  static unsigned counter = 0;
  for (;;) {
    auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // The process number keeps runs apart that start at the same moment, and the counter changes
    // the seed for each try within one run.
    uint64_t seed = now ^ (static_cast<uint64_t>(getpid()) << 20) ^ (++counter * 0x9E3779B9u);
    char name[16];
    // The mask leaves 28 bits, seven hexadecimal digits, so with the "P" the name fills the eight
    // characters DOS allows.
    snprintf(name, sizeof name, "P%07X.", static_cast<unsigned>(seed & 0xFFFFFFF));
    std::string path = std::string(tempDir) + name + std::string(extension);
    bool taken = false;
    // The name must be free under all four extensions, so that a later change through
    // WithExtension does not meet another entry's file. It is free only at the time of the check;
    // another run may still take it before the rename.
    for (std::string_view other : {kPendingExtension, kUnconfirmedExtension, kJournalLineExtension,
                                   kClaimedJournalExtension}) {
      taken = taken || FileExists(WithExtension(path, other));
    }
    if (!taken) return path;
  }
}

std::string WithExtension(std::string_view dosPath, std::string_view extension) {
  // The path must have a dot in its file name, as the cut is made after the last dot found.
  return std::string(dosPath.substr(0, dosPath.rfind('.') + 1)) + std::string(extension);
}

bool RenameIntoStore(const std::string& from, std::string_view tempDir,
                     std::string_view extension) {
  // Only a denied access is tried again, each time under a fresh name, since DOS answers so when
  // the target exists. The bound of eight ends the loop where the directory itself refuses the
  // rename.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int code = RenameFile(from, FreshPendingName(tempDir, extension));
    if (code == 0) return true;
    if (code != kDosAccessDenied) return false;
  }
  return false;
}
