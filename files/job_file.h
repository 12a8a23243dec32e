#pragma once
// The job file tarvelin.job in the job directory: fixed 66-byte records without header or
// separators, in the order in which they were added. Every operation opens it, works and
// closes it; the checks against the list on screen keep one workstation from overwriting or
// deleting what another has changed meanwhile.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_names.h"
#include "files/job_fields.h"

inline constexpr int16_t kJobRecordBytes = 66;
inline constexpr int16_t kJobLineWidth = 69;

// Each field blank-padded to its width (files/job_fields.h).
struct JobRecord {
  std::string description, jobNumber, subNumber, jobPath;
};

// A record of fewer bytes (the end of a damaged file) reads as its bytes followed by blanks.
JobRecord ParseJobRecord(std::string_view bytes);
std::string FormJobRecord(const JobRecord& record);
// description, blank, job number, ".", sub number, blank, path: 69 characters.
std::string JobListLine(const JobRecord& record);
JobRecord JobFromListLine(std::string_view line);
// The file's length in records, rounded to the nearest whole number, halves to the even one.
int16_t JobRecordCount(int64_t fileBytes);

// The lines of every record at indices 1 to count, the entries at 0 and above count empty
// (ten of them as scratch space). A missing file is created empty.
void LoadJobList(std::string_view jobDir, std::vector<std::string>& list, int16_t& count);
// Record recordNumber as stored (66 bytes, blank-padded); blanks when the file holds fewer.
std::string ReadJobRecord(std::string_view jobDir, int16_t recordNumber);
// Appends a record at the file's end as it stands at the moment of writing; gives the new
// number of records.
int16_t AppendJobRecord(std::string_view jobDir, std::string_view record);
// Writes record recordNumber only if it still holds expected; false (nothing written) when
// another workstation changed or removed it meanwhile.
bool RewriteJobRecord(std::string_view jobDir, int16_t recordNumber, std::string_view expected,
                      std::string_view record);
// Removes record recordNumber only if it still shows as expectedLine: the backup becomes a
// complete copy of the file, then the file is replaced by one without the record. At every
// instant the old or the new job file stands whole. False (nothing changed) when the record
// is no longer the one on screen.
bool RemoveJobRecord(std::string_view jobDir, int16_t recordNumber, std::string_view expectedLine);
