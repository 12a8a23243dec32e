/*
 * Builds the printable HTML report: a table, then two SVG charts. The table comes from a report
 * already made, while the charts group the sessions anew under the same filter, by week and job
 * and by user. Each part is returned as a string and joined into one page with its style inside.
 * Both charts take their scale from the same function, which rounds the largest value up to a top
 * that divides evenly. Text from the data is escaped before it goes into the markup.
 */
#include "site/report_html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

// Jobs take these by their place in the sorted job list, and the thirteenth starts again with the
// first.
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

// Serves both element text and attribute values, hence the quotes. Going character by character
// keeps the ampersand of an entity just written from being escaped again.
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

// Meant for SVG coordinates: two decimals, and 32 bytes with the end mark, beyond which snprintf
// would cut the text.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string TableHtml(const Report& report) {
  // Indexed by line.kind, so the order here must follow the values of that enum.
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

// Stacks one bar per week out of its jobs. Expects rows keyed by week, then job, and at least one
// of them, because the number of weeks is used as a divisor.
std::string WeekChart(const Report& byWeekJob) {
  std::map<std::string, int64_t> weekTotals;
  std::set<std::string> jobSet;
  for (const ReportRow& r : byWeekJob.rows) {
    weekTotals[r.keys[0]] += r.seconds;
    jobSet.insert(r.keys[1]);
  }
  // Copied from a set, so the jobs are sorted and free of duplicates, as the binary search below
  // needs.
  std::vector<std::string> jobs(jobSet.begin(), jobSet.end());
  int64_t maxSeconds = 0;
  for (const auto& [week, seconds] : weekTotals) maxSeconds = std::max(maxSeconds, seconds);
  HoursScale scale = ScaleFor(static_cast<double>(maxSeconds) / 3600.0);
  // Drawing units per second, with scale.top hours filling the plot's height. Grid lines and bars
  // share this factor, so they agree.
  double perSecond = kWeekPlotHeight / static_cast<double>(scale.top * 3600);
  double slot = kPlotWidth / static_cast<double>(weekTotals.size());
  // Ten weeks give slots of 62 and bars of 43.4; five weeks give slots of 124, where 86.8 is held
  // to 48.
  double barWidth = std::min(48.0, slot * 0.7);
  double legendTop = kTop + kWeekPlotHeight + 34;
  // The legend has six jobs to a row, rounded up: seven jobs give (7 + 5) / 6 = 2 rows, 36 units
  // high.
  double height = legendTop + 18 * static_cast<double>((jobs.size() + 5) / 6) + 4;

  std::string svg = "<svg id=\"weeks\" viewBox=\"0 0 " + Number(kLeft + kPlotWidth + 10) + " " +
                    Number(height) + "\" role=\"img\" aria-label=\"Hours per week by job\">\n";
  for (int64_t h = 0; h <= scale.top; h += scale.step) {
    // SVG's y grows downwards, so hours are subtracted from the base line.
    double y = kTop + kWeekPlotHeight - static_cast<double>(h * 3600) * perSecond;
    svg += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kLeft + kPlotWidth) +
           "\" y1=\"" + Number(y) + "\" y2=\"" + Number(y) + "\"/>";
    svg += "<text x=\"" + Number(kLeft - 6) + "\" y=\"" + Number(y + 4) +
           "\" text-anchor=\"end\">" + std::to_string(h) + " h</text>\n";
  }
  // At most about a dozen week labels, so that they never overlap.
  size_t labelEvery = (weekTotals.size() + 11) / 12;
  size_t weekIndex = 0;
  for (const auto& [week, total] : weekTotals) {
    // Thirty weeks make labelEvery 41 / 12 = 3, so weeks 0, 3 and so on to 27 are labelled, ten in
    // all. Must be read before weekIndex is advanced on the next line.
    bool labelled = weekIndex % labelEvery == 0;
    double x = kLeft + slot * static_cast<double>(weekIndex++) + (slot - barWidth) / 2;
    double base = kTop + kWeekPlotHeight;
    for (const ReportRow& r : byWeekJob.rows) {
      if (r.keys[0] != week) continue;
      size_t jobIndex =
          static_cast<size_t>(std::lower_bound(jobs.begin(), jobs.end(), r.keys[1]) - jobs.begin());
      double h = static_cast<double>(r.seconds) * perSecond;
      // A rect is placed by its upper edge, so base moves up by the height first. The next job of
      // the week then stands on top of this one.
      base -= h;
      svg += "<rect class=\"bar\" data-week=\"" + Escaped(week) + "\" data-job=\"" +
             Escaped(r.keys[1]) + "\" data-seconds=\"" + std::to_string(r.seconds) + "\" x=\"" +
             Number(x) + "\" y=\"" + Number(base) + "\" width=\"" + Number(barWidth) +
             "\" height=\"" + Number(h) + "\" fill=\"" + kColours[jobIndex % std::size(kColours)] +
             "\"><title>" + Escaped(week) + ", job " + Escaped(r.keys[1]) + ": " +
             HoursText(r.seconds) + "</title></rect>\n";
    }
    // Skips the label only; the week's bars are already drawn.
    if (!labelled) continue;
    svg += "<text x=\"" + Number(x + barWidth / 2) + "\" y=\"" +
           Number(kTop + kWeekPlotHeight + 16) + "\" text-anchor=\"middle\">" + Escaped(week) +
           "</text>\n";
  }
  // The index j is the same as jobIndex above, which keeps the legend's colours in step with the
  // bars. Job 7, the eighth, lands in the second column of the second row.
  for (size_t j = 0; j < jobs.size(); ++j) {
    double x = kLeft + static_cast<double>(j % 6) * (kPlotWidth / 6);
    double y = legendTop + 18 * static_cast<double>(j / 6);
    svg += "<rect class=\"key\" x=\"" + Number(x) + "\" y=\"" + Number(y - 10) +
           "\" width=\"12\" height=\"12\" fill=\"" + kColours[j % std::size(kColours)] +
           "\"/><text x=\"" + Number(x + 17) + "\" y=\"" + Number(y) + "\">Job " +
           Escaped(jobs[j]) + "</text>\n";
  }
  return svg + "</svg>\n";
}

std::string UserChart(const Report& byUser) {
  constexpr double kNameWidth = 170, kRow = 22;
  int64_t maxSeconds = 0;
  for (const ReportRow& r : byUser.rows) maxSeconds = std::max(maxSeconds, r.seconds);
  // The names take 170 units on the left, and 50 are kept free on the right for the hours written
  // after the longest bar: 44 + 620 - 170 - 50 = 444.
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

// Tries steps of 1, 2, 5, 10, 20, 50 and so on until at most five reach maxHours. For 12 hours,
// step 1 needs 12 ticks and step 2 needs 6, but step 5 needs 3, so the top is 15.
HoursScale ScaleFor(double maxHours) {
  // A top of 1 keeps the charts from dividing by zero when there are no hours.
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
  // The policy lets the page load nothing; inline styles are allowed because the style sheet is
  // written into the page itself.
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">\n<title>Tarvelin hours " +
      Escaped(period) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n" +
      "<h1>Tarvelin: hours booked</h1>\n<p class=\"period\">" + Escaped(period) + "</p>\n";
  html += TableHtml(table);
  // Ends the page before the charts, which have nothing to draw without rows.
  if (table.rows.empty()) return html + "<p>No bookings in this period.</p>\n</body>\n</html>\n";
  html += "<figure>\n<h2>Hours per week, by job</h2>\n" +
          WeekChart(BuildReport(sessions, filter, {ReportKey::Week, ReportKey::Job})) +
          "</figure>\n<figure>\n<h2>Hours per user</h2>\n" +
          UserChart(BuildReport(sessions, filter, {ReportKey::User})) + "</figure>\n";
  return html + "</body>\n</html>\n";
}
