/*
 * Compares what the journal says was booked with what the job logs hold. StartCheck sets the job
 * to keep to, Tally adds the sessions one by one, and CheckJobLogs then reads the logs and puts
 * both sums under the same key of job and sub number. A key found on one side only has 0 on the
 * other, so a missing log or session shows up as a difference too. FormatCheck makes the text.
 */
#include "report/report_check.h"

#include <cstdio>
#include <cstdlib>

#include "files/job_log.h"
#include "shared/text_file.h"
#include "util/file_services.h"
#include "util/strings.h"

namespace {

using Totals = std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>>;

// The sign is written once and the parts come from the absolute value, as a negative remainder
// would repeat it: -3725 gives -1:02:05.
std::string ClockSpan(int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", seconds < 0 ? "-" : "",
                static_cast<long long>(std::llabs(seconds) / 3600),
                static_cast<long long>(std::llabs(seconds) / 60 % 60),
                static_cast<long long>(std::llabs(seconds) % 60));
  return text;
}

std::vector<std::string> LogNames(std::string_view logDir) {
  std::vector<std::string> names;
  SearchRecord search;
  for (int code = FindFirst(search, std::string(logDir) + "*" + std::string(kJobLogExtension), 0);
       code == 0; code = FindNext(search)) {
    names.push_back(search.name);
  }
  return names;
}

}  // namespace

// Blanks and case are evened out as in Tally, so that the two compare equal; an empty job lets
// every session and log through.
CheckTally StartCheck(std::string_view job) {
  return {UpperAscii(STRIP2(job)), {}};
}

void Tally(CheckTally& tally, const JournalSession& session) {
  std::string sessionJob = UpperAscii(STRIP2(session.job));
  if (tally.job.empty() || sessionJob == tally.job) {
    // The sub number is fitted to the log's width, since the keys have to match those of
    // JobLogTotals exactly.
    tally.seconds[{sessionJob, FitText(session.sub, kSubNumberWidth)}] += session.seconds;
  }
}

std::vector<CheckDifference> CheckJobLogs(const CheckTally& tally, std::string_view logDir) {
  Totals totals;
  // The journal's sum goes first and the log's second; the subtraction in FormatCheck relies on
  // this order.
  for (const auto& [key, seconds] : tally.seconds) totals[key].first = seconds;
  for (const std::string& name : LogNames(logDir)) {
    // The search pattern ends in the extension, so cutting its length leaves the job.
    std::string logJob = name.substr(0, name.size() - kJobLogExtension.size());
    if (!tally.job.empty() && logJob != tally.job) continue;
    std::string bytes = ReadTextFile(std::string(logDir) + name, dos::Sharing::DenyNone);
    for (const auto& [sub, seconds] : JobLogTotals(bytes)) totals[{logJob, sub}].second += seconds;
  }
  std::vector<CheckDifference> differences;
  for (const auto& [key, sums] : totals) {
    // Compared to the second, without any tolerance.
    if (sums.first != sums.second) {
      differences.push_back({key.first, key.second, sums.first, sums.second});
    }
  }
  return differences;
}

std::vector<CheckDifference> CheckJobLogs(const std::vector<JournalSession>& sessions,
                                          std::string_view logDir, std::string_view job) {
  CheckTally tally = StartCheck(job);
  for (const JournalSession& session : sessions) Tally(tally, session);
  return CheckJobLogs(tally, logDir);
}

std::string FormatCheck(const std::vector<CheckDifference>& differences) {
  if (differences.empty()) return "The journal agrees with the job logs.\n";
  std::string text = "Job       Sub    Journal     Job log  Difference\n";
  for (const CheckDifference& d : differences) {
    char line[160];
    // The difference is journal minus log, so a minus sign means that the log holds more. A line
    // too long for the buffer is cut, not overrun.
    std::snprintf(line, sizeof line, "%-8s  \"%s\" %10s  %10s  %10s\n", d.job.c_str(),
                  d.sub.c_str(), ClockSpan(d.journalSeconds).c_str(),
                  ClockSpan(d.logSeconds).c_str(),
                  ClockSpan(d.journalSeconds - d.logSeconds).c_str());
    text += line;
  }
  return text;
}
