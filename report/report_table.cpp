/*
 * Adds up session seconds per group of one or two keys, then shows the groups as an aligned table
 * or as CSV. Tally turns a session into a GroupKey and adds to its entry in the hash map;
 * TalliedReport sorts the entries and turns them into rows of text. TableLines then shares the
 * rounded total out over groups and rows, and both FormatTable and FormatCsv print from its lines,
 * so they show the same hours. Sessions must be tallied in journal order, because the last
 * description met for a job is the one kept.
 */
#include "report/report_table.h"
#include "util/strings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <map>
#include <set>
#include <unordered_map>

namespace {

// In the order of ReportKey, as are the headings: KeyNamed casts an index here to the enum and
// KeyHeading indexes by the enum's value.
constexpr std::string_view kKeyNames[] = {"job", "sub", "user", "day", "week", "month", "drawing"};
constexpr std::string_view kKeyHeadings[] = {"Job",  "Sub",   "User",   "Day",
                                             "Week", "Month", "Drawing"};

// A job or sub number: by its value where it is one, before the texts, which go by their bytes.
struct NumberText {
  // The defaulted comparison goes by field order: false sorts before true, so numbers precede
  // texts. Equal values fall through to the bytes, so "07" and "7" stay two groups, with "07"
  // first.
  bool isText = true;
  int64_t value = 0;
  std::string_view text;
  auto operator<=>(const NumberText&) const = default;
};

NumberText NumberTextOf(std::string_view text) {
  // Eighteen digits fit in an int64_t whatever they are; a longer run of digits counts as text, so
  // the sum below cannot overflow.
  bool digits = !text.empty() && text.size() <= 18 &&
                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  int64_t value = 0;
  // A text loops over an empty view and keeps the value 0; "42" goes 0, 4, 42.
  for (char c : digits ? text : std::string_view()) value = value * 10 + (c - '0');
  return {!digits, value, text};
}

// One key of a group: a number for the dates, texts for the rest, so that grouping copies
// nothing and dates sort by time.
struct KeyPart {
  // Fields a key does not use keep their defaults, compare equal and so leave the order to the
  // others.
  int32_t number = 0;
  NumberText text, sub;
  auto operator<=>(const KeyPart&) const = default;
};
using GroupKey = std::array<KeyPart, 2>;

// Groups are tallied by hash, a line each, and put in key order once at the end.
struct GroupHash {
  // Equal keys must hash alike, so the bytes of the texts are mixed in and not their addresses: a
  // key that views a session finds the stored key that views the kept texts. isText is left out,
  // which can at worst cause a collision that the comparison settles.
  size_t operator()(const GroupKey& key) const {
    size_t hash = 0;
    auto mix = [&](size_t value) { hash = (hash ^ value) * 0x100000001b3ULL; };
    for (const KeyPart& part : key) {
      mix(static_cast<size_t>(part.number));
      for (const NumberText& text : {part.text, part.sub}) {
        mix(static_cast<size_t>(text.value));
        mix(std::hash<std::string_view>{}(text.text));
      }
    }
    return hash;
  }
};

// The part views the session's own texts, so it serves for a lookup but must go through Kept
// before it is stored. Users and drawings are marked as text even when they are digits: user "10"
// sorts before user "9", while job "9" sorts before job "10".
KeyPart KeyPartOf(ReportKey key, const JournalSession& s) {
  switch (key) {
    case ReportKey::Job:
      return {0, NumberTextOf(s.job), {}};
    case ReportKey::Sub:
      return {0, NumberTextOf(s.job), NumberTextOf(s.sub)};
    case ReportKey::User:
      return {0, {true, 0, s.user}, {}};
    case ReportKey::Day:
      return {s.startDay, {}, {}};
    case ReportKey::Week:
      // A week is held as the day number of its Monday, which sorts by time and later serves as
      // the row's weekStart.
      return {WeekStart(s.startDay), {}, {}};
    case ReportKey::Month:
      return {MonthNumber(s.startDay), {}, {}};
    case ReportKey::Drawing:
      return {0, {true, 0, s.drawing}, {}};
  }
  return {};
}

std::string KeyText(ReportKey key, const KeyPart& part, bool afterJob) {
  switch (key) {
    case ReportKey::Sub:
      // Sub 3 of job 120 shows as "3" beside a job column and as "120.3" without one, where "3"
      // alone could belong to several jobs.
      return afterJob ? std::string(part.sub.text)
                      : std::string(part.text.text) + "." + std::string(part.sub.text);
    case ReportKey::Day:
      return DayText(part.number);
    case ReportKey::Week:
      return WeekText(part.number);
    case ReportKey::Month:
      return MonthText(part.number);
    default:
      return std::string(part.text.text);
  }
}

bool HasJob(ReportKey key) {
  return key == ReportKey::Job || key == ReportKey::Sub;
}

// The key after which the table shows the job's description; the number of keys when none.
size_t DescriptionAfter(const Report& report) {
  // Keys week, job give 1; keys user, day give 2, an index that loops over the keys never reach,
  // so no description column appears.
  return static_cast<size_t>(std::find_if(report.keys.begin(), report.keys.end(), HasJob) -
                             report.keys.begin());
}

bool HasKey(const Report& report, ReportKey key) {
  return std::find(report.keys.begin(), report.keys.end(), key) != report.keys.end();
}

// Display width of UTF-8 text: its characters.
size_t Width(std::string_view text) {
  // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is two bytes but has
  // width 1.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Padded(std::string_view text, size_t width) {
  // The min keeps the unsigned subtraction from wrapping when the text is wider than the column;
  // such text is left whole.
  return std::string(text) + std::string(width - std::min(width, Width(text)), ' ');
}

std::string CsvField(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

// Works in two passes, since the groups' seconds must be known before the total can be shared out
// and a group's share before its rows can have theirs. The report needs at least one key, and must
// outlive the lines, as Row lines point into its rows.
std::vector<TableLine> TableLines(const Report& report) {
  size_t keyCount = report.keys.size(), descriptionAfter = DescriptionAfter(report);
  auto cellsOf = [&](const ReportRow& row, size_t count) {
    std::vector<std::string> cells;
    for (size_t k = 0; k < count; ++k) {
      cells.push_back(report.keys[k] == ReportKey::Week ? WeekLabel(row.weekStart) : row.keys[k]);
      // A group total passes a count of 1 with two keys, so its description cell stays blank but
      // still holds its column.
      if (k == descriptionAfter) cells.push_back(count == keyCount ? row.description : "");
    }
    return cells;
  };
  // The groups of the first key (with two keys; else each row alone) and their seconds.
  std::vector<size_t> groupEnds;
  std::vector<int64_t> groupSeconds;
  for (size_t i = 0; i < report.rows.size(); ++i) {
    // Comparing neighbours is enough because the rows are sorted by the first key. The test for
    // empty comes first, so row 0 never looks at a row before it.
    if (groupEnds.empty() || keyCount == 1 ||
        report.rows[i].keys[0] != report.rows[i - 1].keys[0]) {
      groupEnds.push_back(i);
      groupSeconds.push_back(0);
    }
    groupEnds.back() = i + 1;
    groupSeconds.back() += report.rows[i].seconds;
  }
  // Rounded once and then shared downwards; rounding each line by itself could show rows that do
  // not add up to their total.
  ShownHours total = RoundedHours(report.totalSeconds);
  std::vector<ShownHours> groupShown = ShareHours(groupSeconds, total);
  std::vector<TableLine> lines;
  size_t begin = 0;
  for (size_t g = 0; g < groupEnds.size(); ++g) {
    std::vector<int64_t> rowSeconds;
    for (size_t i = begin; i < groupEnds[g]; ++i) rowSeconds.push_back(report.rows[i].seconds);
    std::vector<ShownHours> rowShown = ShareHours(rowSeconds, groupShown[g]);
    for (size_t i = begin; i < groupEnds[g]; ++i) {
      const ReportRow& row = report.rows[i];
      lines.push_back(
          {cellsOf(row, keyCount), row.seconds, rowShown[i - begin], LineKind::Row, &row});
    }
    if (keyCount == 2) {
      std::vector<std::string> cells = cellsOf(report.rows[begin], 1);
      cells.push_back("total");
      // When the second key carries the job, the description column follows "total", and this
      // blank keeps the cell count equal to the headings.
      if (descriptionAfter == 1) cells.push_back("");
      lines.push_back({cells, groupSeconds[g], groupShown[g], LineKind::GroupTotal});
    }
    begin = groupEnds[g];
  }
  // As many cells as headings, since FormatTable reads a cell for each column. Without rows this
  // is the sole line.
  std::vector<std::string> cells(TableHeadings(report).size());
  cells[0] = "Total";
  lines.push_back({cells, report.totalSeconds, total, LineKind::Total});
  return lines;
}

std::vector<std::string> TableHeadings(const Report& report) {
  std::vector<std::string> headings;
  for (size_t k = 0; k < report.keys.size(); ++k) {
    headings.emplace_back(KeyHeading(report.keys[k]));
    if (k == DescriptionAfter(report)) headings.emplace_back("Description");
  }
  return headings;
}

std::optional<ReportKey> KeyNamed(std::string_view name) {
  for (size_t i = 0; i < std::size(kKeyNames); ++i) {
    // The match is exact, case included: "job" is found, "Job" is not.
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

struct ReportTally::Groups {
  // The keys hold views into texts. A set never moves its strings when it grows, and moving a
  // ReportTally moves just the pointer to Groups, so the views stay valid.
  std::unordered_map<GroupKey, int64_t, GroupHash> seconds;
  int64_t totalSeconds = 0;
  std::set<std::string, std::less<>> texts;  // what the groups' keys point into
  // A job's description is the one on its newest line, whatever the period.
  std::map<std::string, std::string, std::less<>> descriptions;
  // Set when a key carries a job; otherwise no descriptions are collected.
  bool described = false;
};

ReportTally::ReportTally(std::vector<ReportKey> keys, ReportFilter filter)
    : keys(std::move(keys)),
      filter(std::move(filter)),
      firstDay(INT32_MAX),
      lastDay(INT32_MIN),
      groups(std::make_unique<Groups>()) {
  // Reads the member, as the parameter of the same name has been moved from.
  groups->described = std::any_of(this->keys.begin(), this->keys.end(), HasJob);
}
// Defaulted here, where Groups is complete, as the unique_ptr needs in order to delete it.
ReportTally::ReportTally(ReportTally&&) noexcept = default;
ReportTally::~ReportTally() = default;

namespace {

std::string_view Kept(std::set<std::string, std::less<>>& texts, std::string_view text) {
  // The transparent comparison looks up a view without building a string.
  auto found = texts.find(text);
  return found != texts.end() ? *found : *texts.emplace(text).first;
}

void Describe(ReportTally::Groups& groups, const JournalSession& session) {
  auto found = groups.descriptions.find(session.job);
  if (found == groups.descriptions.end()) {
    groups.descriptions.emplace(session.job, session.description);
  } else if (found->second != session.description) {
    // The later session wins, even with an empty description.
    found->second = session.description;
  }
}

}  // namespace

void Tally(ReportTally& tally, const JournalSession& session) {
  ReportTally::Groups& groups = *tally.groups;
  // Comes before the selection, so that a session outside the period or of another user can still
  // supply its job's newest description.
  if (groups.described) Describe(groups, session);
  if (!Selected(session, tally.filter)) return;
  tally.firstDay = std::min(tally.firstDay, session.startDay);
  tally.lastDay = std::max(tally.lastDay, session.startDay);
  groups.totalSeconds += session.seconds;
  GroupKey group;
  for (size_t k = 0; k < tally.keys.size(); ++k) group[k] = KeyPartOf(tally.keys[k], session);
  // Looked up with the session's own views, so texts are copied just for a new group.
  auto found = groups.seconds.find(group);
  if (found != groups.seconds.end()) {
    found->second += session.seconds;
    return;
  }
  // The views must be swapped for kept ones before the key is stored, or they would dangle once
  // the session's texts are gone.
  for (KeyPart& part : group) {
    part.text.text = Kept(groups.texts, part.text.text);
    part.sub.text = Kept(groups.texts, part.sub.text);
  }
  groups.seconds.emplace(group, session.seconds);
}

Report TalliedReport(const ReportTally& tally) {
  const std::vector<ReportKey>& keys = tally.keys;
  Report report;
  report.keys = keys;
  report.totalSeconds = tally.groups->totalSeconds;
  // Copied out because a hash map has no order to sort. The tally is left unchanged and can go on.
  std::vector<std::pair<GroupKey, int64_t>> groups(tally.groups->seconds.begin(),
                                                   tally.groups->seconds.end());
  std::sort(groups.begin(), groups.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [group, seconds] : groups) {
    ReportRow row;
    row.seconds = seconds;
    for (size_t k = 0; k < keys.size(); ++k) {
      row.keys.push_back(KeyText(keys[k], group[k], k == 1 && keys[0] == ReportKey::Job));
      if (keys[k] == ReportKey::Week) row.weekStart = group[k].number;
      // With job and sub both as keys, the first sets the job and its description; the second
      // names the same job.
      if (HasJob(keys[k]) && row.job.empty()) {
        row.job = std::string(group[k].text.text);
        auto found = tally.groups->descriptions.find(group[k].text.text);
        if (found != tally.groups->descriptions.end()) row.description = found->second;
      }
    }
    report.rows.push_back(std::move(row));
  }
  return report;
}

Report BuildReport(const std::vector<JournalSession>& sessions, const ReportFilter& filter,
                   const std::vector<ReportKey>& keys) {
  ReportTally tally(keys, filter);
  for (const JournalSession& session : sessions) Tally(tally, session);
  return TalliedReport(tally);
}

bool JobNumberBefore(std::string_view a, std::string_view b) {
  // "9" comes before "10", and "10" before "A1".
  return NumberTextOf(a) < NumberTextOf(b);
}

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string DayMonthText(int32_t day) {
  CivilDate date = DateOfDay(day);
  return std::to_string(date.day) + " " + kMonths[date.month - 1];
}

std::string WeekLabel(int32_t monday) {
  CivilDate first = DateOfDay(monday), last = DateOfDay(monday + 6);
  // Dropping six characters of WeekText leaves the week's number. Month and year are given twice
  // only where the ends differ: "W43 19-25 Oct 2026", "W44 26 Oct-1 Nov 2026", "W53 28 Dec 2026-3
  // Jan 2027".
  std::string label = "W" + WeekText(monday).substr(6) + " " + std::to_string(first.day);
  if (first.month != last.month) label += std::string(" ") + kMonths[first.month - 1];
  if (first.year != last.year) label += " " + std::to_string(first.year);
  return label + "-" + DayMonthText(monday + 6) + " " + std::to_string(last.year);
}

std::string FormatTable(const Report& report) {
  std::vector<TableLine> lines = TableLines(report);
  std::vector<std::string> headings = TableHeadings(report);
  std::vector<size_t> widths;
  for (const std::string& heading : headings) widths.push_back(Width(heading));
  // The width of the heading "Hours"; longer figures widen the column below, so the padding in
  // format never goes negative.
  size_t hoursWidth = 5;
  for (const TableLine& line : lines) {
    for (size_t k = 0; k < widths.size(); ++k)
      widths[k] = std::max(widths[k], Width(line.cells[k]));
    hoursWidth = std::max(hoursWidth, MinutesText(line.shown.minutes).size());
  }
  auto format = [&](const std::vector<std::string>& cells, std::string_view hours) {
    std::string text;
    for (size_t k = 0; k < cells.size(); ++k) text += Padded(cells[k], widths[k]) + "  ";
    text += std::string(hoursWidth - hours.size(), ' ') + std::string(hours) + "\n";
    return text;
  };
  std::string text = format(headings, "Hours");
  size_t ruleWidth = hoursWidth;
  // Each column is followed by two spaces: widths 3 and 11 with hours 5 give a rule of 5 + 5 + 13
  // = 23.
  for (size_t width : widths) ruleWidth += width + 2;
  std::string rule = std::string(ruleWidth, '-') + "\n";
  text += rule;
  for (const TableLine& line : lines) {
    if (line.kind == LineKind::Total) text += rule;
    text += format(line.cells, MinutesText(line.shown.minutes));
  }
  return text;
}

std::string FormatCsv(const Report& report) {
  bool description = DescriptionAfter(report) < report.keys.size();
  bool week = HasKey(report, ReportKey::Week);
  std::string text;
  for (ReportKey key : report.keys) text += std::string(KeyHeading(key)) + ",";
  text += "Hours,Decimal hours";
  if (description) text += ",Description";
  if (week) text += ",Week start";
  text += "\r\n";
  // Goes through TableLines rather than the report's rows, to give the same shared-out hours as
  // the table.
  for (const TableLine& line : TableLines(report)) {
    if (line.kind != LineKind::Row) continue;
    // These are the row's plain key texts, so a week appears without the dates that the table's
    // label has.
    for (const std::string& key : line.row->keys) text += CsvField(key) + ",";
    text += MinutesText(line.shown.minutes) + "," + DecimalHoursText(line.shown.hundredths);
    if (description) text += "," + CsvField(line.row->description);
    if (week) text += "," + DayText(line.row->weekStart);
    text += "\r\n";
  }
  return text;
}
