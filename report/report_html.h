#pragma once
// The report as one self-contained HTML page: the table, and two inline SVG charts (hours per
// week in bars stacked by job, hours per user). No script and nothing fetched; laid out to
// print on A4.
#include <string>
#include <string_view>
#include <vector>

#include "report/report_journal.h"
#include "report/report_table.h"

// Drawing height of the weekly chart's plot, in SVG units.
inline constexpr double kWeekPlotHeight = 200;

// The hours scale for a largest value: the smallest step of 1, 2 or 5 times a power of ten that
// reaches it in at most five ticks, and the top tick.
struct HoursScale {
  int64_t top, step;
};
HoursScale ScaleFor(double maxHours);

std::string FormatHtml(const Report& table, const std::vector<JournalSession>& sessions,
                       const ReportFilter& filter, std::string_view period);
