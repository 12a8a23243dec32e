#pragma once
// Hours per group of sessions: the selection, the grouping by one or two keys, and the table
// and CSV that show them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_journal.h"

enum class ReportKey { Job, Sub, User, Day, Week, Month, Drawing };

struct ReportFilter {
  std::optional<int32_t> fromDay, toDay;  // inclusive, on the day a session started
  std::string job, user;                  // empty: all; compared ignoring case
};

struct ReportRow {
  std::vector<std::string> keys;
  int64_t seconds;
};

struct Report {
  std::vector<ReportKey> keys;
  std::vector<ReportRow> rows;  // in key order
  int64_t totalSeconds = 0;
};

// "job", "sub", ...; nullopt for any other word.
std::optional<ReportKey> KeyNamed(std::string_view name);
std::string_view KeyHeading(ReportKey key);

bool Selected(const JournalSession& session, const ReportFilter& filter);
// A sub number counts within its job: alone it shows as job.sub, after a job key as itself.
Report BuildReport(const std::vector<JournalSession>& sessions, const ReportFilter& filter,
                   const std::vector<ReportKey>& keys);

enum class LineKind { Row, GroupTotal, Total };
struct TableLine {
  std::vector<std::string> cells;
  int64_t seconds;
  LineKind kind;
};
// The rows with a total after each group of the first key (when there are two keys) and the
// total of all at the end.
std::vector<TableLine> TableLines(const Report& report);

// Seconds as h:mm, rounded to the nearest minute.
std::string HoursText(int64_t seconds);
// The table lines as aligned text.
std::string FormatTable(const Report& report);
// RFC 4180: the rows only, with the hours as h:mm and as a decimal number.
std::string FormatCsv(const Report& report);
