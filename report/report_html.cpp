/*
 * Assembles the page as one string from a finished table and the tallies behind its two charts.
 * The charts must be started with the table's filter and fed every session before FormatHtml turns
 * their tallies into reports. The overload that takes a list of sessions performs those steps
 * itself. Each chart is drawn from its own report together with the table, and the table's markup
 * follows from the same lines that supply its shown hours.
 */
#include "report/report_html.h"

#include "report/html_text.h"
#include "report/report_charts.h"

namespace {

// Text of 14 px and more: the charts keep their drawn size (15 units a letter) on a narrow
// screen and scroll sideways instead of shrinking.
constexpr const char* kStyle = R"(
body { font: 14px/1.4 "DejaVu Sans", Arial, sans-serif; color: #111; margin: 1.5em auto;
       padding: 0 10px; max-width: 182mm; }
h1 { font-size: 22px; margin: 0 0 0.2em; }
h2 { font-size: 17px; margin: 1.4em 0 0.4em; }
p.period { color: #444; margin: 0 0 1em; }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; }
th, td { padding: 2px 10px 2px 4px; text-align: left; border-bottom: 1px solid #ddd; }
td.hours, th.hours { text-align: right; white-space: nowrap; }
tr.total td { font-weight: bold; border-bottom: 1px solid #888; }
tr.grand td { font-weight: bold; border-top: 2px solid #333; }
svg { width: 100%; min-width: 680px; height: auto; }
svg text { font-size: 15px; fill: #333; }
svg text.on-bar { fill: #fff; }
svg text.on-light { fill: #111; }
svg line.grid { stroke: #ddd; }
ul.legend { list-style: none; padding: 0; margin: 0.4em 0 0 58px; columns: 2 16em; }
ul.legend li { margin: 0 0 0.2em; break-inside: avoid; }
span.key { display: inline-block; width: 12px; height: 12px; margin-right: 6px;
           vertical-align: -1px; }
figure { margin: 0; break-inside: avoid; overflow-x: auto; }
@page { size: A4; margin: 14mm; }
@media print {
  body { margin: 0; padding: 0; max-width: none; }
  svg { min-width: 0; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
}
)";

std::string TableHtml(const Report& report) {
  // Indexed by the numeric value of LineKind, so the entries must keep that enum's order, and a
  // new kind needs an entry here.
  constexpr const char* kRowOpen[] = {"<tr>", "<tr class=\"total\">", "<tr class=\"grand\">"};
  std::string html = "<div class=\"scroll\">\n<table>\n<thead><tr>";
  for (const std::string& heading : TableHeadings(report)) html += "<th>" + heading + "</th>";
  html += "<th class=\"hours\">Hours</th></tr></thead>\n<tbody>\n";
  for (const TableLine& line : TableLines(report)) {
    html += kRowOpen[static_cast<int>(line.kind)];
    // Cells can carry text from the journal, such as a job or a user, in which a character like <
    // would otherwise be taken for markup.
    for (const std::string& cell : line.cells) html += "<td>" + HtmlEscaped(cell) + "</td>";
    // The line's own shown minutes are printed; rounding its seconds again here could make the
    // rows disagree with their totals.
    html += "<td class=\"hours\">" + MinutesText(line.shown.minutes) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n</div>\n";
}

}  // namespace

HtmlCharts StartCharts(const ReportFilter& filter) {
  // The order follows the members of HtmlCharts, weeks and then users. The keys matter too:
  // WeekJobMinutes expects a report by week and job, and UserMinutes takes the first key for the
  // user.
  return {ReportTally({ReportKey::Week, ReportKey::Job}, filter),
          ReportTally({ReportKey::User}, filter)};
}

void Tally(HtmlCharts& charts, const JournalSession& session) {
  // The argument's type selects the overload for a single ReportTally, so this is no recursion.
  Tally(charts.weeks, session);
  Tally(charts.users, session);
}

std::string FormatHtml(const Report& table, const std::vector<JournalSession>& sessions,
                       const ReportFilter& filter, std::string_view period) {
  // For sessions already held in memory. The filter has to be the one the table was tallied with,
  // or charts and table would cover different bookings.
  HtmlCharts charts = StartCharts(filter);
  for (const JournalSession& session : sessions) Tally(charts, session);
  return FormatHtml(table, charts, period);
}

std::string FormatHtml(const Report& table, const HtmlCharts& charts, std::string_view period) {
  // The policy in the head lets the browser apply inline styles and load nothing else, so a
  // script, image or web font added to the page would be blocked unless the policy changes with
  // it.
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">\n<title>Tarvelin hours " +
      HtmlEscaped(period) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n" +
      "<h1>Tarvelin: hours booked</h1>\n<p class=\"period\">" + HtmlEscaped(period) + "</p>\n";
  // Without rows there is nothing to draw, so a sentence replaces both charts; the table below is
  // still written, with its headings.
  if (table.rows.empty()) {
    html += "<p>No bookings in this period.</p>\n";
  } else {
    html += "<figure>\n<h2>Hours per week, by job</h2>\n" +
            WeekChart(TalliedReport(charts.weeks), table, WeeksSpanned(charts.weeks)) +
            "</figure>\n<figure>\n<h2>Hours per user</h2>\n" +
            UserChart(TalliedReport(charts.users), table) + "</figure>\n";
  }
  html += "<h2>Hours</h2>\n" + TableHtml(table);
  return html + "</body>\n</html>\n";
}
