#pragma once
// The journal against the job logs: per job and sub number (as a job log holds it, three
// characters, blanks kept) the journal's sum and the log's total, where they differ.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_journal.h"

struct CheckDifference {
  std::string job;  // as the log's file name has it, upper case
  std::string sub;  // three characters
  int64_t journalSeconds;
  int64_t logSeconds;
};

// Every job log of the DOS directory logDir (ending in a backslash) and every job of the
// journal; job, when not empty, keeps to that job. Throws RunError.
std::vector<CheckDifference> CheckJobLogs(const std::vector<JournalSession>& sessions,
                                          std::string_view logDir, std::string_view job);
std::string FormatCheck(const std::vector<CheckDifference>& differences);
