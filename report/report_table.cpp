#include "report/report_table.h"
#include "util/strings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>

namespace {

constexpr std::string_view kKeyNames[] = {"job", "sub", "user", "day", "week", "month", "drawing"};
constexpr std::string_view kKeyHeadings[] = {"Job",  "Sub",   "User",   "Day",
                                             "Week", "Month", "Drawing"};

// One key of a group: a number for the dates, texts for the rest, so that grouping copies
// nothing and dates sort by time.
struct KeyPart {
  int32_t number = 0;
  std::string_view text, sub;
  auto operator<=>(const KeyPart&) const = default;
};
using GroupKey = std::array<KeyPart, 2>;

KeyPart KeyPartOf(ReportKey key, const JournalSession& s) {
  switch (key) {
    case ReportKey::Job:
      return {0, s.job, {}};
    case ReportKey::Sub:
      return {0, s.job, s.sub};
    case ReportKey::User:
      return {0, s.user, {}};
    case ReportKey::Day:
      return {s.startDay, {}, {}};
    case ReportKey::Week:
      return {WeekStart(s.startDay), {}, {}};
    case ReportKey::Month:
      return {MonthNumber(s.startDay), {}, {}};
    case ReportKey::Drawing:
      return {0, s.drawing, {}};
  }
  return {};
}

std::string KeyText(ReportKey key, const KeyPart& part, bool afterJob) {
  switch (key) {
    case ReportKey::Sub:
      return afterJob ? std::string(part.sub)
                      : std::string(part.text) + "." + std::string(part.sub);
    case ReportKey::Day:
      return DayText(part.number);
    case ReportKey::Week:
      return WeekText(part.number);
    case ReportKey::Month:
      return MonthText(part.number);
    default:
      return std::string(part.text);
  }
}

// Display width of UTF-8 text: its characters.
size_t Width(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Padded(std::string_view text, size_t width) {
  return std::string(text) + std::string(width - std::min(width, Width(text)), ' ');
}

std::string CsvField(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

std::vector<TableLine> TableLines(const Report& report) {
  std::vector<TableLine> lines;
  size_t keyCount = report.keys.size();
  int64_t group = 0;
  for (size_t i = 0; i < report.rows.size(); ++i) {
    const ReportRow& row = report.rows[i];
    lines.push_back({row.keys, row.seconds, LineKind::Row});
    group += row.seconds;
    bool lastOfGroup = i + 1 == report.rows.size() || report.rows[i + 1].keys[0] != row.keys[0];
    if (keyCount == 2 && lastOfGroup) {
      lines.push_back({{row.keys[0], "total"}, group, LineKind::GroupTotal});
      group = 0;
    }
  }
  std::vector<std::string> total(keyCount);
  total[0] = "Total";
  lines.push_back({total, report.totalSeconds, LineKind::Total});
  return lines;
}

std::optional<ReportKey> KeyNamed(std::string_view name) {
  for (size_t i = 0; i < std::size(kKeyNames); ++i) {
    if (kKeyNames[i] == name) return static_cast<ReportKey>(i);
  }
  return std::nullopt;
}

std::string_view KeyHeading(ReportKey key) {
  return kKeyHeadings[static_cast<size_t>(key)];
}

bool Selected(const JournalSession& session, const ReportFilter& filter) {
  return (!filter.fromDay || session.startDay >= *filter.fromDay) &&
         (!filter.toDay || session.startDay <= *filter.toDay) &&
         (filter.job.empty() || EqualsIgnoringCase(session.job, filter.job)) &&
         (filter.user.empty() || EqualsIgnoringCase(session.user, filter.user));
}

Report BuildReport(const std::vector<JournalSession>& sessions, const ReportFilter& filter,
                   const std::vector<ReportKey>& keys) {
  Report report;
  report.keys = keys;
  std::map<GroupKey, int64_t> groups;
  for (const JournalSession& session : sessions) {
    if (!Selected(session, filter)) continue;
    GroupKey group;
    for (size_t k = 0; k < keys.size(); ++k) group[k] = KeyPartOf(keys[k], session);
    groups[group] += session.seconds;
    report.totalSeconds += session.seconds;
  }
  for (const auto& [group, seconds] : groups) {
    ReportRow row{{}, seconds};
    for (size_t k = 0; k < keys.size(); ++k) {
      row.keys.push_back(KeyText(keys[k], group[k], k == 1 && keys[0] == ReportKey::Job));
    }
    report.rows.push_back(std::move(row));
  }
  return report;
}

std::string HoursText(int64_t seconds) {
  int64_t minutes = (seconds + 30) / 60;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes / 60),
                static_cast<long long>(minutes % 60));
  return text;
}

std::string FormatTable(const Report& report) {
  std::vector<TableLine> lines = TableLines(report);
  std::vector<size_t> widths;
  for (ReportKey key : report.keys) widths.push_back(Width(KeyHeading(key)));
  size_t hoursWidth = 5;
  for (const TableLine& line : lines) {
    for (size_t k = 0; k < widths.size(); ++k)
      widths[k] = std::max(widths[k], Width(line.cells[k]));
    hoursWidth = std::max(hoursWidth, HoursText(line.seconds).size());
  }
  auto format = [&](const std::vector<std::string>& cells, std::string_view hours) {
    std::string text;
    for (size_t k = 0; k < cells.size(); ++k) text += Padded(cells[k], widths[k]) + "  ";
    text += std::string(hoursWidth - hours.size(), ' ') + std::string(hours) + "\n";
    return text;
  };
  std::vector<std::string> headings;
  for (ReportKey key : report.keys) headings.emplace_back(KeyHeading(key));
  std::string text = format(headings, "Hours");
  size_t ruleWidth = hoursWidth;
  for (size_t width : widths) ruleWidth += width + 2;
  std::string rule = std::string(ruleWidth, '-') + "\n";
  text += rule;
  for (const TableLine& line : lines) {
    if (line.kind == LineKind::Total) text += rule;
    text += format(line.cells, HoursText(line.seconds));
  }
  return text;
}

std::string FormatCsv(const Report& report) {
  std::string text;
  for (ReportKey key : report.keys) text += std::string(KeyHeading(key)) + ",";
  text += "Hours,Decimal hours\r\n";
  for (const ReportRow& row : report.rows) {
    for (const std::string& key : row.keys) text += CsvField(key) + ",";
    char decimal[32];
    std::snprintf(decimal, sizeof decimal, "%.2f", static_cast<double>(row.seconds) / 3600.0);
    text += HoursText(row.seconds) + "," + decimal + "\r\n";
  }
  return text;
}
