// A booking into a job log of any bytes on a scratch drive: it fails with a run-time failure or
// leaves a line for the session's sub number from record 5 on. The first input line gives the
// sub number, the next the elapsed time (as ELAPSED gives it: another text books 01:02:03), the
// rest is the log.
#include <cstdlib>

#include "files/job_log.h"
#include "tests/fuzz/fuzz_drive.h"
#include "util/calendar.h"
#include "util/elapsed.h"
#include "util/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{AsText(data, size)};
  SessionRecord session;
  session.userName = "FUZZ";
  session.jobDescription = "Fuzzed job";
  session.jobNumber = "123";
  session.subNumber = std::string(input.Take()).substr(0, 3);
  std::string elapsed(input.Take());
  if (!IsClockTime(elapsed)) elapsed = "01:02:03";
  std::string log(input.rest);

  if (log.size() >= kRecordLength) {
    try {
      AddElapsed(std::string_view(log).substr(0, kRecordLength), elapsed);
    } catch (const RunError&) {
    }
  }

  WriteSiteFile("f/logs/123.LOG", log);
  try {
    BookIntoJobLog("F:\\LOGS\\123.LOG", session, elapsed);
  } catch (const RunError&) {
    return 0;
  }
  std::string after = ReadSiteFile("f/logs/123.LOG");
  if (after.size() < log.size()) abort();
  size_t first = static_cast<size_t>(kFirstLineRecord - 1) * kRecordLength;
  std::string_view lines = first < after.size() ? std::string_view(after).substr(first) : "";
  if (!FindSubNumber(lines, kFirstLineRecord, session.subNumber)) abort();
  return 0;
}
