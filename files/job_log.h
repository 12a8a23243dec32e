#pragma once
// The job log <job number>.LOG: 80-byte text records, four header records and then one line
// per sub number with the total time booked to it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/job_fields.h"
#include "files/session_record.h"

// A job's log is named after its job number: "123.LOG".
inline constexpr std::string_view kJobLogExtension = ".LOG";
std::string JobLogName(std::string_view jobNumber);  // blanks around the number dropped

inline constexpr int32_t kRecordLength = 80;
inline constexpr int32_t kFirstLineRecord = 5;  // after the header records
inline constexpr int32_t kMaxRecords = 32767;

// File length / 80, a half rounded to the even number; more than kMaxRecords is a failure.
int32_t RecordCount(int64_t fileSize);
std::string HeaderRecords();  // records 1 to 4
std::string BannerRecord();   // record 1, rewritten at every booking
// A new line for the session's sub number holding the elapsed "hh:mm:ss".
std::string NewJobLogLine(const SessionRecord& session, std::string_view elapsed);
// The record with elapsed added to its time; hours past 32767 are a failure.
std::string AddElapsed(std::string_view record, std::string_view elapsed);

// Sub number (three characters, blanks kept) and total seconds of each line (records 5 on) that
// reaches the end of its time field.
std::vector<std::pair<std::string, int64_t>> JobLogTotals(std::string_view logBytes);

struct FoundLine {
  int32_t number;
  std::string record;
};
// The first of the whole records in records (numbered from firstNumber on) whose sub number
// field is the session's sub number as a line holds it (3 characters, blanks and case count).
std::optional<FoundLine> FindSubNumber(std::string_view records, int32_t firstNumber,
                                       std::string_view subNumber);

struct RecordWrite {
  int32_t number;       // of the first record written
  std::string records;  // one or more whole records
};
// What one booking writes, given the log's record count and the line found from record 5 on.
std::vector<RecordWrite> PlanBooking(int32_t recordCount, const std::optional<FoundLine>& found,
                                     const SessionRecord& session, std::string_view elapsed);

// The record that a booking is about to change, as it is and as it will be: what a later run
// reads there tells whether a booking that was killed half-way stands.
struct RecordImage {
  int64_t offset = 0;
  std::string before;  // empty for a record to be appended: the log ended at the offset
  std::string after;
};
using NoteImage = std::function<void(const RecordImage&)>;

// Books elapsed into the job log at the DOS path, under one open that denies others writing;
// noteImage (when given) is told the record before the log is changed.
void BookIntoJobLog(std::string_view path, const SessionRecord& session, std::string_view elapsed,
                    const NoteImage& noteImage = {});

// What the record of an image shows, read under the open that denies others writing.
enum class ImageShows { NotBooked, Booked, Other };
struct SettledBooking {
  ImageShows shown;
  std::string found;  // the bytes at the offset when they are neither image
};
// A booking that a run may have made before it was killed: the bytes after mean booked, the
// bytes before (or a log that ends at the offset) not booked, and the session is then booked
// anew under the same open (the sub number searched again, noteImage told first).
SettledBooking SettleJobLog(std::string_view path, const RecordImage& image,
                            const SessionRecord& session, std::string_view elapsed,
                            const NoteImage& noteImage);
