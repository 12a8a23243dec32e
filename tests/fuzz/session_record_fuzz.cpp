// The session record TARVELIN.TMP: reading any bytes by line number, and a restart of them that
// reads back with every value kept and the new starting time.
#include <cstdlib>

#include "files/session_record.h"
#include "tests/fuzz/fuzz_drive.h"
#include "util/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = AsText(data, size);
  SessionRecord record;
  try {
    record = ParseSessionRecord(bytes);
  } catch (const RunError& failure) {
    if (failure.code != kErrInputPastEnd) abort();
    return 0;
  }
  SessionRecord again = ParseSessionRecord(RestartSessionRecord(bytes, "12:34:56"));
  if (again.startingTime != "12:34:56") abort();
  if (again.userName != record.userName || again.jobDescription != record.jobDescription ||
      again.jobNumber != record.jobNumber || again.subNumber != record.subNumber ||
      again.fileSelected != record.fileSelected) {
    abort();
  }
  return 0;
}
