#include "report/report_html.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

constexpr const char* kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                    "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
                                    "#bcbd22", "#17becf", "#393b79", "#637939"};
constexpr double kLeft = 44, kTop = 10, kPlotWidth = 620;

constexpr const char* kStyle = R"(
body { font: 10pt/1.35 "DejaVu Sans", Arial, sans-serif; color: #111; margin: 1.5em auto;
       max-width: 182mm; }
h1 { font-size: 15pt; margin: 0 0 0.2em; }
h2 { font-size: 12pt; margin: 1.4em 0 0.4em; }
p.period { color: #444; margin: 0 0 1em; }
table { border-collapse: collapse; }
th, td { padding: 2px 10px 2px 4px; text-align: left; border-bottom: 1px solid #ddd; }
td.hours, th.hours { text-align: right; }
tr.total td { font-weight: bold; border-bottom: 1px solid #888; }
tr.grand td { font-weight: bold; border-top: 2px solid #333; }
svg { width: 100%; height: auto; }
svg text { font-size: 11px; fill: #333; }
svg line.grid { stroke: #ddd; }
figure { margin: 0; break-inside: avoid; }
@page { size: A4; margin: 14mm; }
@media print {
  body { margin: 0; max-width: none; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
}
)";

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string TableHtml(const Report& report) {
  constexpr const char* kRowOpen[] = {"<tr>", "<tr class=\"total\">", "<tr class=\"grand\">"};
  std::string html = "<table>\n<thead><tr>";
  for (ReportKey key : report.keys) html += "<th>" + std::string(KeyHeading(key)) + "</th>";
  html += "<th class=\"hours\">Hours</th></tr></thead>\n<tbody>\n";
  for (const TableLine& line : TableLines(report)) {
    html += kRowOpen[static_cast<int>(line.kind)];
    for (const std::string& cell : line.cells) html += "<td>" + Escaped(cell) + "</td>";
    html += "<td class=\"hours\">" + HoursText(line.seconds) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

constexpr std::string_view kOtherJobs = "other jobs";
constexpr const char* kOtherColour = "#bbbbbb";

std::string JobLabel(const std::string& job) {
  return job == kOtherJobs ? "Other jobs" : "Job " + Escaped(job);
}

// Beyond the jobs that have a colour of their own, the smaller ones share one bar segment a
// week, drawn last and grey.

struct WeekSegment {
  std::string week, job;
  int64_t seconds;
};

std::vector<WeekSegment> WeekSegments(const Report& byWeekJob, std::vector<std::string>& jobs) {
  std::map<std::string, int64_t> jobTotals;
  for (const ReportRow& r : byWeekJob.rows) jobTotals[r.keys[1]] += r.seconds;
  std::vector<std::pair<int64_t, std::string>> ranked;
  for (const auto& [job, seconds] : jobTotals) ranked.emplace_back(-seconds, job);
  std::sort(ranked.begin(), ranked.end());
  size_t own = ranked.size() <= std::size(kColours) ? ranked.size() : std::size(kColours) - 1;
  std::set<std::string> coloured;
  for (size_t i = 0; i < own; ++i) coloured.insert(ranked[i].second);
  jobs.assign(coloured.begin(), coloured.end());
  if (own < ranked.size()) jobs.emplace_back(kOtherJobs);

  std::vector<WeekSegment> segments;
  std::map<std::string, size_t> otherOfWeek;  // where each week's shared segment is
  for (const ReportRow& r : byWeekJob.rows) {
    if (coloured.count(r.keys[1])) {
      segments.push_back({r.keys[0], r.keys[1], r.seconds});
      continue;
    }
    auto [at, added] = otherOfWeek.try_emplace(r.keys[0], segments.size());
    if (added) {
      segments.push_back({r.keys[0], std::string(kOtherJobs), r.seconds});
    } else {
      segments[at->second].seconds += r.seconds;
    }
  }
  // Within each week the shared segment goes last.
  std::stable_sort(
      segments.begin(), segments.end(), [](const WeekSegment& a, const WeekSegment& b) {
        return a.week != b.week ? a.week < b.week : a.job != kOtherJobs && b.job == kOtherJobs;
      });
  return segments;
}

// Every week from the first booked one to the last, so that a week without bookings shows as a
// gap.
std::map<std::string, int64_t> WeeksSpanned(const std::vector<JournalSession>& sessions,
                                            const ReportFilter& filter) {
  int32_t first = INT32_MAX, last = INT32_MIN;
  for (const JournalSession& session : sessions) {
    if (!Selected(session, filter)) continue;
    first = std::min(first, session.startDay);
    last = std::max(last, session.startDay);
  }
  std::map<std::string, int64_t> weeks;
  for (int32_t day = WeekStart(first); first <= last && day <= last; day += 7) {
    weeks[WeekText(day)] = 0;
  }
  return weeks;
}

std::string WeekChart(const Report& byWeekJob, std::map<std::string, int64_t> weekTotals) {
  std::vector<std::string> jobs;
  std::vector<WeekSegment> segments = WeekSegments(byWeekJob, jobs);
  for (const WeekSegment& segment : segments) weekTotals[segment.week] += segment.seconds;
  auto colourOf = [&](const std::string& job) {
    if (job == kOtherJobs) return kOtherColour;
    return kColours[std::find(jobs.begin(), jobs.end(), job) - jobs.begin()];
  };
  int64_t maxSeconds = 0;
  for (const auto& [week, seconds] : weekTotals) maxSeconds = std::max(maxSeconds, seconds);
  HoursScale scale = ScaleFor(static_cast<double>(maxSeconds) / 3600.0);
  double perSecond = kWeekPlotHeight / static_cast<double>(scale.top * 3600);
  double slot = kPlotWidth / static_cast<double>(weekTotals.size());
  double barWidth = std::min(48.0, slot * 0.7);
  double legendTop = kTop + kWeekPlotHeight + 34;
  double height = legendTop + 18 * static_cast<double>((jobs.size() + 5) / 6) + 4;

  // Room on the right for the half of the last week's label.
  std::string svg = "<svg id=\"weeks\" viewBox=\"0 0 " + Number(kLeft + kPlotWidth + 34) + " " +
                    Number(height) + "\" role=\"img\" aria-label=\"Hours per week by job\">\n";
  for (int64_t h = 0; h <= scale.top; h += scale.step) {
    double y = kTop + kWeekPlotHeight - static_cast<double>(h * 3600) * perSecond;
    svg += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kLeft + kPlotWidth) +
           "\" y1=\"" + Number(y) + "\" y2=\"" + Number(y) + "\"/>";
    svg += "<text x=\"" + Number(kLeft - 6) + "\" y=\"" + Number(y + 4) +
           "\" text-anchor=\"end\">" + std::to_string(h) + " h</text>\n";
  }
  // A week label is about 60 units wide: on narrow bars only every few weeks get one.
  size_t labelEvery = static_cast<size_t>(std::ceil(64 / slot));
  size_t weekIndex = 0;
  for (const auto& [week, total] : weekTotals) {
    bool labelled = weekIndex % labelEvery == 0;
    double x = kLeft + slot * static_cast<double>(weekIndex++) + (slot - barWidth) / 2;
    double base = kTop + kWeekPlotHeight;
    for (const WeekSegment& segment : segments) {
      if (segment.week != week) continue;
      double h = static_cast<double>(segment.seconds) * perSecond;
      base -= h;
      svg += "<rect class=\"bar\" data-week=\"" + Escaped(week) + "\" data-job=\"" +
             Escaped(segment.job) + "\" data-seconds=\"" + std::to_string(segment.seconds) +
             "\" x=\"" + Number(x) + "\" y=\"" + Number(base) + "\" width=\"" + Number(barWidth) +
             "\" height=\"" + Number(h) + "\" fill=\"" + colourOf(segment.job) + "\"><title>" +
             Escaped(week) + ", " + JobLabel(segment.job) + ": " + HoursText(segment.seconds) +
             "</title></rect>\n";
    }
    if (!labelled) continue;
    svg += "<text x=\"" + Number(x + barWidth / 2) + "\" y=\"" +
           Number(kTop + kWeekPlotHeight + 16) + "\" text-anchor=\"middle\">" + Escaped(week) +
           "</text>\n";
  }
  for (size_t j = 0; j < jobs.size(); ++j) {
    double x = kLeft + static_cast<double>(j % 6) * (kPlotWidth / 6);
    double y = legendTop + 18 * static_cast<double>(j / 6);
    svg += "<rect class=\"key\" x=\"" + Number(x) + "\" y=\"" + Number(y - 10) +
           "\" width=\"12\" height=\"12\" fill=\"" + colourOf(jobs[j]) + "\"/><text x=\"" +
           Number(x + 17) + "\" y=\"" + Number(y) + "\">" + JobLabel(jobs[j]) + "</text>\n";
  }
  return svg + "</svg>\n";
}

std::string UserChart(const Report& byUser) {
  constexpr double kNameWidth = 170, kRow = 22;
  int64_t maxSeconds = 0;
  for (const ReportRow& r : byUser.rows) maxSeconds = std::max(maxSeconds, r.seconds);
  double plot = kLeft + kPlotWidth - kNameWidth - 50;
  double perSecond =
      plot / static_cast<double>(ScaleFor(static_cast<double>(maxSeconds) / 3600.0).top * 3600);
  double height = kRow * static_cast<double>(byUser.rows.size()) + 8;
  std::string svg = "<svg id=\"users\" viewBox=\"0 0 " + Number(kLeft + kPlotWidth + 10) + " " +
                    Number(height) + "\" role=\"img\" aria-label=\"Hours per user\">\n";
  double y = 4;
  for (const ReportRow& r : byUser.rows) {
    double w = static_cast<double>(r.seconds) * perSecond;
    svg += "<text x=\"" + Number(kNameWidth - 6) + "\" y=\"" + Number(y + 14) +
           "\" text-anchor=\"end\">" + Escaped(r.keys[0]) + "</text>";
    svg += "<rect class=\"bar\" data-user=\"" + Escaped(r.keys[0]) + "\" data-seconds=\"" +
           std::to_string(r.seconds) + "\" x=\"" + Number(kNameWidth) + "\" y=\"" + Number(y + 2) +
           "\" width=\"" + Number(w) + "\" height=\"16\" fill=\"#1f77b4\"/>";
    svg += "<text x=\"" + Number(kNameWidth + w + 6) + "\" y=\"" + Number(y + 14) + "\">" +
           HoursText(r.seconds) + "</text>\n";
    y += kRow;
  }
  return svg + "</svg>\n";
}

}  // namespace

HoursScale ScaleFor(double maxHours) {
  if (maxHours <= 0) return {1, 1};
  for (int64_t power = 1;; power *= 10) {
    for (int64_t factor : {1, 2, 5}) {
      int64_t step = factor * power;
      int64_t ticks = static_cast<int64_t>(std::ceil(maxHours / static_cast<double>(step)));
      if (ticks <= 5) return {ticks * step, step};
    }
  }
}

std::string FormatHtml(const Report& table, const std::vector<JournalSession>& sessions,
                       const ReportFilter& filter, std::string_view period) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">\n<title>Tarvelin hours " +
      Escaped(period) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n" +
      "<h1>Tarvelin: hours booked</h1>\n<p class=\"period\">" + Escaped(period) + "</p>\n";
  if (table.rows.empty()) {
    html += "<p>No bookings in this period.</p>\n";
  } else {
    html += "<figure>\n<h2>Hours per week, by job</h2>\n" +
            WeekChart(BuildReport(sessions, filter, {ReportKey::Week, ReportKey::Job}),
                      WeeksSpanned(sessions, filter)) +
            "</figure>\n<figure>\n<h2>Hours per user</h2>\n" +
            UserChart(BuildReport(sessions, filter, {ReportKey::User})) + "</figure>\n";
  }
  html += "<h2>Hours</h2>\n" + TableHtml(table);
  return html + "</body>\n</html>\n";
}
