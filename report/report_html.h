#pragma once
// The report as one self-contained HTML page: the two charts (report/report_charts.h) and the
// table. No script and nothing fetched; laid out to print on A4.
#include <string>
#include <string_view>
#include <vector>

#include "report/report_journal.h"
#include "report/report_table.h"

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
