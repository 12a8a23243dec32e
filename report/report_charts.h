#pragma once
// The report page's two inline SVG charts: hours per week in bars stacked by job, with the
// hours on the segments and the jobs' descriptions in the legend, and hours per user.
#include <cstdint>
#include <map>
#include <string>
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

// Every week from the first booked one to the last of a tally, by its Monday, each with no
// hours yet.
std::map<int32_t, int64_t> WeeksSpanned(const ReportTally& tally);
// The weekly chart and its legend, from a report by week and job, over weekTotals' weeks; its
// figures and bars are the page's table's (report_figures.h).
std::string WeekChart(const Report& byWeekJob, const Report& table,
                      std::map<int32_t, int64_t> weekTotals);
// The chart of a report by user, with the table's figures.
std::string UserChart(const Report& byUser, const Report& table);
