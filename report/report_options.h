#pragma once
// The command line of tarvelin-report.
#include <string>
#include <vector>

#include "report/report_table.h"

enum class ReportOutput { Table, Csv, Html, Check };

struct ReportOptions {
  std::string journalFile;  // host path; empty: the configured log directory's journal
  std::vector<ReportKey> keys{ReportKey::Job, ReportKey::Sub};
  ReportFilter filter;
  ReportOutput output = ReportOutput::Table;
  std::string htmlFile;
  bool help = false;
  bool version = false;
};

inline constexpr const char* kReportUsage =
    "Usage: tarvelin-report [--journal FILE] [--by KEY[,KEY]] [--from YYYY-MM-DD]\n"
    "                       [--to YYYY-MM-DD] [--job JOB] [--user NAME]\n"
    "                       [--csv | --html FILE | --check]\n"
    "KEY: job, sub, user, day, week, month, drawing (default job,sub).\n"
    "Without --from and --to the report covers the current week, Monday to Sunday.\n"
    "-h or --help shows this, --version the version.\n";

// Options as "--by job" or "--by=job"; a wrong one throws RunError(kErrUsage, message). today:
// days since 1970-01-01, for the default period.
ReportOptions ParseReportOptions(const std::vector<std::string>& args, int32_t today);
// "2026-03-02 to 2026-03-08", "from 2026-03-02", "to 2026-03-08".
std::string PeriodText(const ReportFilter& filter);
