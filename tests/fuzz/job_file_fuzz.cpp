// The job file tarvelin.job of any bytes: each record reads back as it is formed, its list line
// gives the record again, the list holds every record, and removing one leaves a file one
// record shorter with the others kept.
#include <cstdlib>
#include <filesystem>

#include "files/job_file.h"
#include "tests/fuzz/fuzz_drive.h"
#include "util/run_error.h"

namespace {

constexpr const char* kJobDir = "F:\\JOBS\\";

void CheckRecord(std::string_view bytes) {
  JobRecord record = ParseJobRecord(bytes);
  std::string formed = FormJobRecord(record);
  std::string padded(bytes);
  padded.resize(kJobRecordBytes, ' ');
  if (formed != padded) abort();
  std::string line = JobListLine(record);
  if (line.size() != static_cast<size_t>(kJobLineWidth)) abort();
  JobRecord again = JobFromListLine(line);
  if (again.description != record.description || again.jobNumber != record.jobNumber ||
      again.subNumber != record.subNumber || again.jobPath != record.jobPath) {
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = AsText(data, size);
  for (size_t at = 0; at < bytes.size(); at += kJobRecordBytes) {
    CheckRecord(bytes.substr(at, kJobRecordBytes));
  }

  ResetSite();
  WriteSiteFile("f/jobs/tarvelin.job", bytes);
  std::vector<std::string> list;
  int16_t count = 0;
  try {
    LoadJobList(kJobDir, list, count);
  } catch (const RunError&) {
    return 0;
  }
  if (count != JobRecordCount(static_cast<int64_t>(size)) || list.size() <= size_t(count)) abort();
  if (count < 1) return 0;
  int16_t number = static_cast<int16_t>(1 + data[0] % count);
  if (!RemoveJobRecord(kJobDir, number, list[number])) abort();
  std::vector<std::string> after;
  int16_t left = 0;
  LoadJobList(kJobDir, after, left);
  if (left != count - 1) abort();
  for (int16_t i = 1; i <= left; ++i) {
    if (after[i] != list[i < number ? i : i + 1]) abort();
  }
  return 0;
}
