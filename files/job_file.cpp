#include "files/job_file.h"

#include <algorithm>
#include <cstdint>

#include "util/dos/safe_replace.h"
#include "util/dos/shared_file.h"
#include "util/record_count.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

// The four fields from text, where each field after the first follows gap bytes after the one
// before it.
JobRecord FieldsOf(std::string_view text, size_t gap) {
  size_t jobNumberAt = kDescriptionWidth + gap;
  size_t subNumberAt = jobNumberAt + kJobNumberWidth + gap;
  size_t jobPathAt = subNumberAt + kSubNumberWidth + gap;
  return {std::string(text.substr(0, kDescriptionWidth)),
          std::string(text.substr(jobNumberAt, kJobNumberWidth)),
          std::string(text.substr(subNumberAt, kSubNumberWidth)),
          std::string(text.substr(jobPathAt, kJobPathWidth))};
}

std::string JobFile(std::string_view jobDir) {
  return std::string(jobDir) + std::string(kJobFileName);
}

// Record n of the file's bytes, blank-padded to its full length.
std::string RecordOf(std::string_view bytes, int16_t n) {
  size_t offset = static_cast<size_t>(n - 1) * kJobRecordBytes;
  if (offset >= bytes.size()) return std::string(kJobRecordBytes, ' ');
  return FitText(bytes.substr(offset, kJobRecordBytes), kJobRecordBytes);
}

// An open that may write creates a missing file; one that only reads fails on it (53).
dos::SharedFile OpenJobFile(std::string_view jobDir, dos::Access access, dos::Sharing sharing) {
  return dos::OpenShared(JobFile(jobDir), access, sharing,
                         access == dos::Access::Read ? dos::Disposition::OpenExisting
                                                     : dos::Disposition::OpenOrCreate);
}

}  // namespace

JobRecord ParseJobRecord(std::string_view bytes) {
  return FieldsOf(FitText(bytes, kJobRecordBytes), 0);
}

std::string FormJobRecord(const JobRecord& record) {
  return FitText(record.description, kDescriptionWidth) +
         FitText(record.jobNumber, kJobNumberWidth) + FitText(record.subNumber, kSubNumberWidth) +
         FitText(record.jobPath, kJobPathWidth);
}

std::string JobListLine(const JobRecord& record) {
  return FitText(record.description, kDescriptionWidth) + " " +
         FitText(record.jobNumber, kJobNumberWidth) + "." +
         FitText(record.subNumber, kSubNumberWidth) + " " + FitText(record.jobPath, kJobPathWidth);
}

JobRecord JobFromListLine(std::string_view line) {
  return FieldsOf(FitText(line, kJobLineWidth), 1);
}

int16_t JobRecordCount(int64_t fileBytes) {
  return static_cast<int16_t>(
      FixedRecordCount(fileBytes, kJobRecordBytes, HalfRecord::ToEven, INT16_MAX));
}

void LoadJobList(std::string_view jobDir, std::vector<std::string>& list, int16_t& count) {
  dos::SharedFile file = OpenJobFile(jobDir, dos::Access::ReadWrite, dos::Sharing::DenyWrite);
  std::string bytes = file.ReadAll();
  file.Close();
  count = JobRecordCount(static_cast<int64_t>(bytes.size()));
  list.assign(static_cast<size_t>(count) + 11, std::string());
  for (int16_t i = 1; i <= count; ++i) list[i] = JobListLine(ParseJobRecord(RecordOf(bytes, i)));
}

std::string ReadJobRecord(std::string_view jobDir, int16_t recordNumber) {
  dos::SharedFile file = OpenJobFile(jobDir, dos::Access::Read, dos::Sharing::DenyReadWrite);
  std::string bytes =
      file.ReadAt(static_cast<int64_t>(recordNumber - 1) * kJobRecordBytes, kJobRecordBytes);
  file.Close();
  return FitText(bytes, kJobRecordBytes);
}

int16_t AppendJobRecord(std::string_view jobDir, std::string_view record) {
  dos::SharedFile file = OpenJobFile(jobDir, dos::Access::ReadWrite, dos::Sharing::DenyWrite);
  int64_t size = file.Size();
  int16_t count = JobRecordCount(size);
  int64_t at = static_cast<int64_t>(count) * kJobRecordBytes;
  // A short last record is completed with blanks, as it reads, never with the NULs of a gap; a
  // fragment too short to count as a record is written over.
  int64_t from = std::min(size, at);
  std::string overwritten = size > at ? file.ReadAt(at, static_cast<size_t>(size - at)) : "";
  try {
    file.WriteAt(
        from, std::string(static_cast<size_t>(at - from), ' ') + FitText(record, kJobRecordBytes));
  } catch (const RunError&) {
    // A write that fails part-way (a full disk) leaves the file as it was, so that no part of
    // a record shifts every record added after it.
    try {
      file.WriteAt(at, overwritten);
      file.Truncate(size);
    } catch (const RunError&) {
      // The first failure is the one that counts.
    }
    throw;
  }
  file.Close();
  return static_cast<int16_t>(count + 1);
}

bool RewriteJobRecord(std::string_view jobDir, int16_t recordNumber, std::string_view expected,
                      std::string_view record) {
  dos::SharedFile file = OpenJobFile(jobDir, dos::Access::ReadWrite, dos::Sharing::DenyWrite);
  int64_t offset = static_cast<int64_t>(recordNumber - 1) * kJobRecordBytes;
  bool unchanged = recordNumber >= 1 && recordNumber <= JobRecordCount(file.Size()) &&
                   FitText(file.ReadAt(offset, kJobRecordBytes), kJobRecordBytes) ==
                       FitText(expected, kJobRecordBytes);
  if (unchanged) file.WriteAt(offset, FitText(record, kJobRecordBytes));
  file.Close();
  return unchanged;
}

bool RemoveJobRecord(std::string_view jobDir, int16_t recordNumber, std::string_view expectedLine) {
  // Held with reading and writing denied until the new file is in place, so that no one
  // changes the file or reads it half replaced meanwhile.
  dos::SharedFile file = OpenJobFile(jobDir, dos::Access::ReadWrite, dos::Sharing::DenyReadWrite);
  std::string bytes = file.ReadAll();
  int16_t count = JobRecordCount(static_cast<int64_t>(bytes.size()));
  if (recordNumber < 1 || recordNumber > count ||
      JobListLine(ParseJobRecord(RecordOf(bytes, recordNumber))) != expectedLine) {
    file.Close();
    return false;
  }
  std::string kept;
  kept.reserve(static_cast<size_t>(count) * kJobRecordBytes);
  for (int16_t i = 1; i <= count; ++i) {
    if (i != recordNumber) kept += RecordOf(bytes, i);
  }
  dos::SafeReplace(std::string(jobDir) + std::string(kJobBackupName), bytes);
  dos::SafeReplace(JobFile(jobDir), kept);
  file.Close();
  return true;
}
