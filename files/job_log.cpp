#include "files/job_log.h"

#include <algorithm>
#include <memory>

#include "shared/banner.h"
#include "util/dos/shared_file.h"
#include "util/elapsed.h"
#include "util/record_count.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

constexpr size_t kTextLength = 78;
constexpr size_t kDescriptionAt = 0;
constexpr size_t kJobNumberAt = 35;
constexpr size_t kPointAt = 40;
constexpr size_t kSubNumberAt = 41;
constexpr size_t kTimeAt = 47, kTimeWidth = 11;
// Read while searching: whole records, about 16 KiB at a time, a buffer that stays in the
// processor's nearest caches and costs few page faults.
constexpr int32_t kChunkRecords = 204;

std::string TextRecord(std::string_view text) {
  return FitText(text, kTextLength) + "\r\n";
}

void Put(std::string& record, size_t at, size_t width, std::string_view text) {
  record.replace(at, width, FitText(text, width));
}

std::string ZeroPadded(int32_t value, size_t width) {
  std::string digits = std::to_string(value);
  return std::string(width - std::min(width, digits.size()), '0') + digits;
}

// The time field of a line: 16-bit hours, minutes and seconds.
struct LineTime {
  int16_t hours, minutes, seconds;
};
LineTime TimeOf(std::string_view record) {
  std::string_view time = record.substr(kTimeAt, kTimeWidth);
  return {TextToInt(STRIP2(time.substr(0, 5))), TextToInt(time.substr(6, 2)),
          TextToInt(time.substr(9, 2))};
}

int64_t OffsetOf(int32_t record) {
  return int64_t{kRecordLength} * (record - 1);
}

// Bytes of the log as they were before the booking wrote, at an offset.
struct OldBytes {
  int64_t offset;
  std::string bytes;
};

// The log as the search read it: the first records (up to the whole header) and the line found.
struct SearchResult {
  std::optional<FoundLine> found;
  std::string head;
};

// Reads from record 1, so that the header as it was is at hand to put back; searches from the
// first line on.
SearchResult SearchJobLog(const dos::SharedFile& log, int32_t count, std::string_view subNumber) {
  constexpr size_t kHeaderBytes = size_t{kRecordLength} * (kFirstLineRecord - 1);
  SearchResult result;
  int32_t records = std::max(count, kFirstLineRecord - 1);
  // One buffer for all chunks, never cleared: every byte searched has just been read.
  size_t capacity = size_t{kRecordLength} * std::min(kChunkRecords, records);
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(capacity);
  for (int32_t first = 1; first <= records && !result.found; first += kChunkRecords) {
    size_t length = size_t{kRecordLength} * std::min(kChunkRecords, records - first + 1);
    size_t read = log.ReadInto(OffsetOf(first), buffer.get(), length);
    std::fill(buffer.get() + read, buffer.get() + length, '\0');  // a short last record
    std::string_view chunk(buffer.get(), length);
    int32_t from = first;
    if (first == 1) {
      result.head.assign(buffer.get(), std::min(read, kHeaderBytes));
      chunk.remove_prefix(kHeaderBytes);
      from = kFirstLineRecord;
    }
    result.found = FindSubNumber(chunk, from, subNumber);
  }
  return result;
}

// What a write of length bytes at offset overwrites in a log of oldSize bytes: from what the
// search read when it holds them, else read now.
std::optional<OldBytes> Overwritten(const dos::SharedFile& log, const SearchResult& search,
                                    int64_t offset, size_t length, int64_t oldSize) {
  if (offset >= oldSize) return std::nullopt;
  length = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(length), oldSize - offset));
  if (offset + static_cast<int64_t>(length) <= static_cast<int64_t>(search.head.size())) {
    return OldBytes{offset, search.head.substr(static_cast<size_t>(offset), length)};
  }
  if (search.found && offset == OffsetOf(search.found->number) && length <= kRecordLength) {
    return OldBytes{offset, search.found->record.substr(0, length)};
  }
  return OldBytes{offset, log.ReadAt(offset, length)};
}

// Puts back what the writes overwrote and cuts the log to its old size; a log that this
// booking made is deleted.
void PutBack(dos::SharedFile& log, const std::vector<OldBytes>& overwritten, int64_t oldSize) {
  if (log.Created()) {
    log.Delete();
    return;
  }
  for (auto it = overwritten.rbegin(); it != overwritten.rend(); ++it) {
    log.WriteAt(it->offset, it->bytes);
  }
  log.Truncate(oldSize);
}

// A write that fails (a full disk) leaves the log exactly as it was, so that no partial record
// stays in it for the bookings after.
void WriteBooking(dos::SharedFile& log, const SearchResult& search,
                  const std::vector<RecordWrite>& writes, int64_t oldSize) {
  std::vector<OldBytes> overwritten;
  try {
    for (const RecordWrite& write : writes) {
      int64_t at = OffsetOf(write.number);
      std::optional<OldBytes> old = Overwritten(log, search, at, write.records.size(), oldSize);
      if (old) overwritten.push_back(std::move(*old));
      log.WriteAt(at, write.records);
    }
  } catch (const RunError&) {
    try {
      PutBack(log, overwritten, oldSize);
    } catch (const RunError&) {
      // The first failure is the one that counts.
    }
    throw;
  }
}

}  // namespace

int32_t RecordCount(int64_t fileSize) {
  return static_cast<int32_t>(
      FixedRecordCount(fileSize, kRecordLength, HalfRecord::ToEven, kMaxRecords));
}

std::string HeaderRecords() {
  std::string rule(kTextLength, '\xC4');
  return BannerRecord() + TextRecord(rule) +
         TextRecord("Job Description                    Job#  Sub#  Time") + TextRecord(rule);
}

std::string JobLogName(std::string_view jobNumber) {
  return STRIP2(jobNumber) + std::string(kJobLogExtension);
}

std::string BannerRecord() {
  return TextRecord(ProductBanner);
}

std::string NewJobLogLine(const SessionRecord& session, std::string_view elapsed) {
  std::string line = TextRecord("");
  Put(line, kDescriptionAt, kDescriptionWidth, session.jobDescription);
  Put(line, kJobNumberAt, kJobNumberWidth, session.jobNumber);
  line[kPointAt] = '.';
  Put(line, kSubNumberAt, kSubNumberWidth, session.subNumber);
  std::string zeros(kTimeWidth - std::min(kTimeWidth, elapsed.size()), '0');
  Put(line, kTimeAt, kTimeWidth, zeros + std::string(elapsed));
  return line;
}

std::string AddElapsed(std::string_view record, std::string_view elapsed) {
  LineTime time = TimeOf(record);
  // The file's hours are a 16-bit count: the sum wraps as such before it is widened.
  int32_t hours = static_cast<int16_t>(time.hours + TextToInt(elapsed.substr(0, 2)));
  int32_t minutes = time.minutes + TextToInt(elapsed.substr(3, 2));
  int32_t seconds = time.seconds + TextToInt(elapsed.substr(6, 2));
  CarryTime(hours, minutes, seconds);
  if (hours < 0 || hours > 32767) throw RunError(kErrOverflow);
  std::string updated(record);
  updated.replace(
      kTimeAt, kTimeWidth,
      ZeroPadded(hours, 5) + ":" + ZeroPadded(minutes, 2) + ":" + ZeroPadded(seconds, 2));
  return updated;
}

std::vector<std::pair<std::string, int64_t>> JobLogTotals(std::string_view logBytes) {
  std::vector<std::pair<std::string, int64_t>> totals;
  for (int64_t at = OffsetOf(kFirstLineRecord);
       at + static_cast<int64_t>(kTimeAt + kTimeWidth) <= static_cast<int64_t>(logBytes.size());
       at += kRecordLength) {
    std::string_view record = logBytes.substr(static_cast<size_t>(at), kRecordLength);
    LineTime time = TimeOf(record);
    totals.emplace_back(std::string(record.substr(kSubNumberAt, kSubNumberWidth)),
                        int64_t{time.hours} * 3600 + time.minutes * 60 + time.seconds);
  }
  return totals;
}

std::optional<FoundLine> FindSubNumber(std::string_view records, int32_t firstNumber,
                                       std::string_view subNumber) {
  std::string wanted = FitText(subNumber, kSubNumberWidth);
  // Byte by byte: this loop is most of a booking's own work in a long log.
  for (size_t at = 0; at + kRecordLength <= records.size(); at += kRecordLength) {
    const char* field = records.data() + at + kSubNumberAt;
    if (field[0] == wanted[0] && field[1] == wanted[1] && field[2] == wanted[2]) {
      int32_t number = firstNumber + static_cast<int32_t>(at / kRecordLength);
      return FoundLine{number, std::string(records.substr(at, kRecordLength))};
    }
  }
  return std::nullopt;
}

std::vector<RecordWrite> PlanBooking(int32_t recordCount, const std::optional<FoundLine>& found,
                                     const SessionRecord& session, std::string_view elapsed) {
  if (found) return {{found->number, AddElapsed(found->record, elapsed)}, {1, BannerRecord()}};
  std::string line = NewJobLogLine(session, elapsed);
  // A log without its four header records has no lines yet: the header is written whole.
  if (recordCount < kFirstLineRecord - 1) return {{1, HeaderRecords() + line}};
  if (recordCount >= kMaxRecords) throw RunError(kErrOverflow);
  // The write that lengthens the log, the one a full disk fails, comes first.
  return {{recordCount + 1, line}, {1, BannerRecord()}};
}

namespace {

// The line that the plan books: the found line rewritten, or the line appended.
RecordImage ImageOf(const std::vector<RecordWrite>& writes, const std::optional<FoundLine>& found) {
  const RecordWrite& line = writes.front();
  if (found) return {OffsetOf(found->number), found->record, line.records};
  // A new log's header comes first; the line is its last record.
  std::string_view records = line.records;
  int32_t number = line.number + static_cast<int32_t>(records.size() / kRecordLength) - 1;
  return {OffsetOf(number), "", std::string(records.substr(records.size() - kRecordLength))};
}

void BookUnder(dos::SharedFile& log, const SessionRecord& session, std::string_view elapsed,
               const NoteImage& noteImage) {
  int64_t size = log.SizeWhenOpened();  // it denies writing
  int32_t count = RecordCount(size);
  SearchResult search = SearchJobLog(log, count, session.subNumber);
  std::vector<RecordWrite> writes = PlanBooking(count, search.found, session, elapsed);
  if (noteImage) noteImage(ImageOf(writes, search.found));
  WriteBooking(log, search, writes, size);
}

dos::SharedFile OpenForBooking(std::string_view path) {
  return dos::OpenShared(path, dos::Access::ReadWrite, dos::Sharing::DenyWrite,
                         dos::Disposition::OpenOrCreate);
}

}  // namespace

void BookIntoJobLog(std::string_view path, const SessionRecord& session, std::string_view elapsed,
                    const NoteImage& noteImage) {
  dos::SharedFile log = OpenForBooking(path);
  BookUnder(log, session, elapsed, noteImage);
  log.Close();
}

SettledBooking SettleJobLog(std::string_view path, const RecordImage& image,
                            const SessionRecord& session, std::string_view elapsed,
                            const NoteImage& noteImage) {
  dos::SharedFile log = OpenForBooking(path);
  std::string bytes;
  if (log.SizeWhenOpened() > image.offset) bytes = log.ReadAt(image.offset, kRecordLength);
  if (!bytes.empty() && bytes == image.after) return {ImageShows::Booked, ""};
  if (!bytes.empty() && bytes != image.before) return {ImageShows::Other, bytes};
  BookUnder(log, session, elapsed, noteImage);
  log.Close();
  return {ImageShows::NotBooked, ""};
}
