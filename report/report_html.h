#pragma once
// The report as one self-contained HTML page: the table, and two inline SVG charts (hours per
// week in bars stacked by job with the hours on the segments and the jobs' descriptions in the
// legend, hours per user). No script and nothing fetched; laid out to print on A4.
#include <string>
#include <string_view>
#include <vector>

#include "report/report_journal.h"
#include "report/report_table.h"

// Drawing height of the weekly chart's plot, in SVG units.
inline constexpr double kWeekPlotHeight = 200;

// The scale for a largest value, in seconds: the smallest step (1, 2, 5, 10, 15 or 30 minutes;
// 1, 2 or 5 times a power of ten hours) that reaches it in at most five ticks, and the top tick.
struct HoursScale {
  int64_t top, step;
};
HoursScale ScaleFor(int64_t maxSeconds);

// What the charts draw, tallied in the same pass over the journal as the table.
struct HtmlCharts {
  ReportTally weeks;  // by week and job
  ReportTally users;
};
HtmlCharts StartCharts(const ReportFilter& filter);
void Tally(HtmlCharts& charts, const JournalSession& session);

std::string FormatHtml(const Report& table, const HtmlCharts& charts, std::string_view period);
std::string FormatHtml(const Report& table, const std::vector<JournalSession>& sessions,
                       const ReportFilter& filter, std::string_view period);
