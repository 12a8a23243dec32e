#pragma once
// The report as one self-contained HTML page: the two charts (report/report_charts.h) and the
// table. No script and nothing fetched; laid out to print on A4.
#include <string>
#include <string_view>
#include <vector>

#include "report/report_journal.h"
#include "report/report_table.h"

std::string FormatHtml(const Report& table, const std::vector<JournalSession>& sessions,
                       const ReportFilter& filter, std::string_view period);
