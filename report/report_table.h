#pragma once
// Hours per group of sessions: the selection, the grouping by one or two keys, and the table
// and CSV that show them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_hours.h"
#include "report/report_journal.h"

enum class ReportKey { Job, Sub, User, Day, Week, Month, Drawing };

struct ReportFilter {
  std::optional<int32_t> fromDay, toDay;  // inclusive, on the day a session started
  std::string job, user;                  // empty: all; compared ignoring case
};

struct ReportRow {
  std::vector<std::string> keys;  // as the CSV gives them
  int64_t seconds;
  std::string description;  // of the row's job, from its newest journal line; empty: no job key
  int32_t weekStart = 0;    // the Monday of a row with a week key
  std::string job;          // of a row with a job or sub key
};

struct Report {
  std::vector<ReportKey> keys;
  std::vector<ReportRow> rows;  // in key order; job and sub numbers as numbers, then as text
  int64_t totalSeconds = 0;
};

// "job", "sub", ...; nullopt for any other word.
std::optional<ReportKey> KeyNamed(std::string_view name);
std::string_view KeyHeading(ReportKey key);

bool Selected(const JournalSession& session, const ReportFilter& filter);

// The groups of a report, tallied one session at a time: only the groups' own texts and the
// jobs' descriptions are kept, so a session's views need not outlive its tally.
struct ReportTally {
  ReportTally(std::vector<ReportKey> keys, ReportFilter filter);
  ReportTally(ReportTally&&) noexcept;
  ~ReportTally();
  std::vector<ReportKey> keys;
  ReportFilter filter;
  int32_t firstDay, lastDay;  // of the sessions selected; first after last while there is none
  struct Groups;
  std::unique_ptr<Groups> groups;
};
void Tally(ReportTally& tally, const JournalSession& session);
// A sub number counts within its job: alone it shows as job.sub, after a job key as itself.
Report TalliedReport(const ReportTally& tally);
Report BuildReport(const std::vector<JournalSession>& sessions, const ReportFilter& filter,
                   const std::vector<ReportKey>& keys);
// Job numbers in report order: numbers by their value before other texts, those as text.
bool JobNumberBefore(std::string_view a, std::string_view b);

enum class LineKind { Row, GroupTotal, Total };
struct TableLine {
  std::vector<std::string> cells;  // as the table shows them (TableHeadings)
  int64_t seconds;
  ShownHours shown;
  LineKind kind;
  const ReportRow* row = nullptr;  // of a Row line
};
// The rows with a total after each group of the first key (when there are two keys) and the
// total of all at the end; the rows' shown hours sum to their group's, the groups' to the total.
std::vector<TableLine> TableLines(const Report& report);
// The table's columns: the keys, the job's description after the job or sub key, weeks with
// their dates.
std::vector<std::string> TableHeadings(const Report& report);

// "W44 26 Oct-1 Nov 2026" for the week that starts on the Monday given.
std::string WeekLabel(int32_t monday);
std::string DayMonthText(int32_t day);  // "26 Oct"
// The table lines as aligned text.
std::string FormatTable(const Report& report);
// RFC 4180: the rows only, with the hours as h:mm and as a decimal number, then the job's
// description (with a job key) and the week's first day (with a week key).
std::string FormatCsv(const Report& report);
