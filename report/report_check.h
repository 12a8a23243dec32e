#pragma once
// The journal against the job logs: per job and sub number (as a job log holds it, three
// characters, blanks kept) the journal's sum and the log's total, where they differ.
#include <cstdint>
#include <map>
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

// The journal's seconds per job and sub number, tallied one session at a time; job, when not
// empty, keeps to that job.
struct CheckTally {
  std::string job;  // as the logs' names have it
  std::map<std::pair<std::string, std::string>, int64_t> seconds;
};
CheckTally StartCheck(std::string_view job);
void Tally(CheckTally& tally, const JournalSession& session);
// Every job log of the DOS directory logDir (ending in a backslash) against the tally. Throws
// RunError.
std::vector<CheckDifference> CheckJobLogs(const CheckTally& tally, std::string_view logDir);
std::vector<CheckDifference> CheckJobLogs(const std::vector<JournalSession>& sessions,
                                          std::string_view logDir, std::string_view job);
std::string FormatCheck(const std::vector<CheckDifference>& differences);
