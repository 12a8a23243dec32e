/*
 * Works out the minutes that the charts draw for the rows of their own reports, taking them from
 * what the page's table already shows instead of rounding the seconds a second time. Both entry
 * points first ask which keys the table has. With a matching key, the table's shown minutes are
 * summed by that key and looked up, and otherwise a larger shown figure is split among the rows.
 * The results are read by row index, so they must stay in the order of the report passed in.
 */
#include "report/report_figures.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace {

bool Has(const Report& report, ReportKey key) {
  return std::find(report.keys.begin(), report.keys.end(), key) != report.keys.end();
}

bool HasJob(const Report& report) {
  return Has(report, ReportKey::Job) || Has(report, ReportKey::Sub);
}

// The table's shown minutes summed by a part of its rows.
template <typename Part>
auto MinutesBy(const Report& table, Part part) {
  std::map<decltype(part(std::declval<const ReportRow&>())), int64_t> minutes;
  for (const TableLine& line : TableLines(table)) {
    // Total lines repeat minutes that the rows already hold, so adding them would count those
    // minutes twice; line.row is dereferenced for rows alone.
    if (line.kind == LineKind::Row) minutes[part(*line.row)] += line.shown.minutes;
  }
  return minutes;
}

// The rows of byWeekJob shared out within the groups that group() tells, each group's whole
// from wholeOf.
template <typename Group, typename Whole>
std::vector<int64_t> SharedWithin(const Report& byWeekJob, Group group, Whole wholeOf) {
  // The decltype names the key's type without evaluating front(), so it reads no row.
  std::map<decltype(group(byWeekJob.rows.front())), std::vector<size_t>> members;
  for (size_t i = 0; i < byWeekJob.rows.size(); ++i) {
    members[group(byWeekJob.rows[i])].push_back(i);
  }
  std::vector<int64_t> minutes(byWeekJob.rows.size());
  for (const auto& [key, rows] : members) {
    std::vector<int64_t> seconds;
    for (size_t i : rows) seconds.push_back(byWeekJob.rows[i].seconds);
    // Two rows of 90 seconds in a group shown as 3 minutes get 2 and 1. The shares come in the
    // group's order, and the kept indexes put each back at its own row.
    std::vector<int64_t> shares = ShareMinutes(seconds, wholeOf(key));
    for (size_t k = 0; k < rows.size(); ++k) minutes[rows[k]] = shares[k];
  }
  return minutes;
}

}  // namespace

std::vector<int64_t> WeekJobMinutes(const Report& byWeekJob, const Report& table) {
  if (byWeekJob.rows.empty()) return {};
  auto week = [](const ReportRow& row) { return row.weekStart; };
  auto job = [](const ReportRow& row) { return row.job; };
  if (Has(table, ReportKey::Week) && HasJob(table)) {
    auto cells = MinutesBy(
        table, [](const ReportRow& row) { return std::make_pair(row.weekStart, row.job); });
    std::vector<int64_t> minutes;
    // Several table rows of one job, as when the other key is Sub, are already summed in the cell.
    // A pair that the table lacks yields 0.
    for (const ReportRow& row : byWeekJob.rows) minutes.push_back(cells[{row.weekStart, row.job}]);
    return minutes;
  }
  if (HasJob(table)) {
    auto jobs = MinutesBy(table, job);
    return SharedWithin(byWeekJob, job, [&](const std::string& j) { return jobs[j]; });
  }
  std::map<int32_t, int64_t> weeks;
  if (Has(table, ReportKey::Week)) {
    weeks = MinutesBy(table, week);
  } else {
    // As a table by week would show them.
    std::map<int32_t, int64_t> seconds;
    for (const ReportRow& row : byWeekJob.rows) seconds[row.weekStart] += row.seconds;
    std::vector<int64_t> parts;
    for (const auto& [w, s] : seconds) parts.push_back(s);
    // The total is rounded once and then split, because weeks rounded singly can miss it: three
    // weeks of 40 seconds would each round to 1 minute, yet their 120 seconds are 2, shared as 1,
    // 1 and 0.
    std::vector<ShownHours> shown = ShareHours(parts, RoundedHours(byWeekJob.totalSeconds));
    size_t i = 0;
    // Both loops walk the same ordered map, so shown[i] belongs to the i-th week.
    for (const auto& [w, s] : seconds) weeks[w] = shown[i++].minutes;
  }
  return SharedWithin(byWeekJob, week, [&](int32_t w) { return weeks[w]; });
}

std::vector<int64_t> UserMinutes(const Report& byUser, const Report& table) {
  std::vector<int64_t> minutes;
  if (!Has(table, ReportKey::User)) {
    for (const TableLine& line : TableLines(byUser)) {
      if (line.kind == LineKind::Row) minutes.push_back(line.shown.minutes);
    }
    return minutes;
  }
  size_t at = static_cast<size_t>(std::find(table.keys.begin(), table.keys.end(), ReportKey::User) -
                                  table.keys.begin());
  auto users = MinutesBy(table, [at](const ReportRow& row) { return row.keys[at]; });
  // byUser must have the user as its first key, while in the table the user may be the second,
  // hence the search for its position.
  for (const ReportRow& row : byUser.rows) minutes.push_back(users[row.keys[0]]);
  return minutes;
}
