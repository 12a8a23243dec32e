// One answer per page: the charts of an HTML report and its table (as the CSV gives it) read
// back and compared figure by figure, whatever keys the table has.
#include "report/report_figures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "report/report_html.h"
#include "tests/report/journal_fixture.h"

namespace {

std::string Line(std::string_view start, int seconds, std::string_view user, std::string_view job) {
  return "2026-01-01T00:00:00\t" + std::string(start) + ":00\t" + std::to_string(seconds) + "\t" +
         std::string(user) + "\t" + std::string(job) + "\t1\tHouse\thouse.dwg\tstop\tws-1\n";
}

// 83 s and 22 s in week 10, 31 s in week 11: each alone rounds otherwise than their sums.
const std::string kJournal = WithHeader(Line("2026-03-02T08:00", 83, "Ann", "123") +
                                        Line("2026-03-03T08:00", 22, "Bo", "45") +
                                        Line("2026-03-10T08:00", 31, "Ann", "45"));

std::string Attribute(std::string_view tag, const std::string& name) {
  size_t at = tag.find(" " + name + "=\"");
  if (at == std::string_view::npos) return "";
  at += name.size() + 3;
  return std::string(tag.substr(at, tag.find('"', at) - at));
}

int64_t MinutesOf(const std::string& hours) {
  size_t colon = hours.find(':');
  return std::stoll(hours.substr(0, colon)) * 60 + std::stoll(hours.substr(colon + 1));
}

struct Segment {
  std::string week, job;
  int64_t minutes;
  double height;
  std::string title;
};

// What the page shows: the week chart's segments, the figures above its bars and beside the
// user bars.
struct Charts {
  std::vector<Segment> segments;
  std::map<std::string, int64_t> weekTotals;  // by "2026-W10"
  std::vector<int64_t> userTotals;            // in the users' order
};

Charts ChartsOf(const std::string& page) {
  Charts charts;
  for (size_t at = page.find("<rect class=\"bar\" data-week"); at != std::string::npos;
       at = page.find("<rect class=\"bar\" data-week", at + 1)) {
    std::string_view tag = std::string_view(page).substr(at, page.find('>', at) - at);
    size_t title = page.find("<title>", at) + 7;
    charts.segments.push_back({Attribute(tag, "data-week"), Attribute(tag, "data-job"),
                               std::stoll(Attribute(tag, "data-minutes")),
                               std::stod(Attribute(tag, "height")),
                               page.substr(title, page.find("</title>", title) - title)});
  }
  for (const char* kind : {"week-total", "user-total"}) {
    std::string mark = std::string(" class=\"") + kind + "\"";
    for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + 1)) {
      std::string_view tag = std::string_view(page).substr(at, page.find('>', at) - at);
      size_t text = page.find('>', at) + 1;
      int64_t minutes = MinutesOf(page.substr(text, page.find('<', text) - text));
      if (*kind == 'w') {
        charts.weekTotals[Attribute(tag, "data-week")] = minutes;
      } else {
        charts.userTotals.push_back(minutes);
      }
    }
  }
  return charts;
}

// The CSV's rows: the key fields and the h:mm figure.
std::vector<std::pair<std::vector<std::string>, int64_t>> CsvRows(const std::string& csv,
                                                                  size_t keys) {
  std::vector<std::pair<std::vector<std::string>, int64_t>> rows;
  size_t at = csv.find("\r\n") + 2;
  for (size_t end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::vector<std::string> fields;
    std::string line = csv.substr(at, end - at);
    for (size_t from = 0, comma;; from = comma + 1) {
      comma = line.find(',', from);
      fields.push_back(line.substr(from, comma - from));
      if (comma == std::string::npos) break;
    }
    rows.push_back(
        {{fields.begin(), fields.begin() + static_cast<long>(keys)}, MinutesOf(fields[keys])});
  }
  return rows;
}

TEST(ReportFigures, TheChartsShowTheTablesFigures) {
  JournalContents journal = ParseJournal(kJournal, "J");
  ReportFilter all;
  const std::vector<ReportKey> keyings[] = {
      {ReportKey::Job, ReportKey::Sub},
      {ReportKey::Job},
      {ReportKey::Sub},
      {ReportKey::Week},
      {ReportKey::Week, ReportKey::Job},
      {ReportKey::Job, ReportKey::Week},
      {ReportKey::User},
      {ReportKey::User, ReportKey::Job},
      {ReportKey::Day},
      {ReportKey::Drawing},
  };
  for (const std::vector<ReportKey>& keys : keyings) {
    std::string keying;
    for (ReportKey key : keys) keying += std::string(KeyHeading(key)) + " ";
    SCOPED_TRACE(keying);
    Report table = BuildReport(journal.sessions, all, keys);
    Charts charts = ChartsOf(FormatHtml(table, journal.sessions, all, ""));
    auto rows = CsvRows(FormatCsv(table), keys.size());

    // Every bar drawn is as tall as its figure, which is never 0:00, and says it.
    ASSERT_FALSE(charts.segments.empty());
    double perMinute = charts.segments[0].height / static_cast<double>(charts.segments[0].minutes);
    std::map<std::string, int64_t> byWeek, byJob;
    std::map<std::pair<std::string, std::string>, int64_t> cells;
    for (const Segment& s : charts.segments) {
      EXPECT_GT(s.minutes, 0) << s.week << " " << s.job;
      EXPECT_DOUBLE_EQ(s.height, perMinute * static_cast<double>(s.minutes));
      EXPECT_TRUE(s.title.ends_with(": " + MinutesText(s.minutes))) << s.title;
      byWeek[s.week] += s.minutes;
      byJob[s.job] += s.minutes;
      cells[{s.week, s.job}] += s.minutes;
    }
    // The figures above the bars are their segments', and add up to the table's total.
    int64_t chartTotal = 0, tableTotal = 0;
    for (const auto& [week, minutes] : charts.weekTotals) {
      EXPECT_EQ(minutes, byWeek[week]) << week;
      chartTotal += minutes;
    }
    for (const auto& row : rows) tableTotal += row.second;
    EXPECT_EQ(chartTotal, tableTotal);

    // Where the table has a job, a week or a user, the charts give the same figure for it.
    std::map<std::string, int64_t> tableJobs, tableWeeks, tableUsers;
    std::map<std::pair<std::string, std::string>, int64_t> tableCells;
    for (const auto& [fields, minutes] : rows) {
      std::string job, week, user;
      for (size_t k = 0; k < keys.size(); ++k) {
        if (keys[k] == ReportKey::Job) job = fields[k];
        if (keys[k] == ReportKey::Sub && job.empty())
          job = fields[k].substr(0, fields[k].find('.'));
        if (keys[k] == ReportKey::Week) week = fields[k];
        if (keys[k] == ReportKey::User) user = fields[k];
      }
      if (!job.empty()) tableJobs[job] += minutes;
      if (!week.empty()) tableWeeks[week] += minutes;
      if (!user.empty()) tableUsers[user] += minutes;
      if (!job.empty() && !week.empty()) tableCells[{week, job}] += minutes;
    }
    for (const auto& [job, minutes] : tableJobs) EXPECT_EQ(byJob[job], minutes) << job;
    for (const auto& [week, minutes] : tableWeeks) {
      EXPECT_EQ(charts.weekTotals[week], minutes) << week;
    }
    for (const auto& [cell, minutes] : tableCells) EXPECT_EQ(cells[cell], minutes);
    if (!tableUsers.empty()) {
      EXPECT_EQ(charts.userTotals, (std::vector<int64_t>{tableUsers["Ann"], tableUsers["Bo"]}));
    }
  }
}

// The page of the default table: jobs 123 and 45 show 0:01 each in the table, and the chart
// gives job 45's minute to week 11, where it has the larger part, and draws no bar for its 22 s.
TEST(ReportFigures, TheCaseOfThreeShortSessions) {
  JournalContents journal = ParseJournal(kJournal, "J");
  ReportFilter all;
  Report table = BuildReport(journal.sessions, all, {ReportKey::Job, ReportKey::Sub});
  EXPECT_EQ(FormatCsv(table),
            "Job,Sub,Hours,Decimal hours,Description\r\n"
            "45,1,0:01,0.02,House\r\n123,1,0:01,0.02,House\r\n");
  Charts charts = ChartsOf(FormatHtml(table, journal.sessions, all, ""));
  ASSERT_EQ(charts.segments.size(), 2u);
  EXPECT_EQ(charts.segments[0].week + " " + charts.segments[0].job, "2026-W10 123");
  EXPECT_EQ(charts.segments[0].minutes, 1);
  EXPECT_EQ(charts.segments[1].week + " " + charts.segments[1].job, "2026-W11 45");
  EXPECT_EQ(charts.segments[1].minutes, 1);
}

// Minutes and hundredths of one row tell the same story: two sessions of 40 s are 0:01 and
// 0.02 together, and the row that gets no minute gets no hundredth either.
TEST(ReportFigures, NoRowShowsNothingBesideSomething) {
  JournalContents journal = ParseJournal(WithHeader(Line("2026-03-02T08:00", 40, "Ann", "123") +
                                                    Line("2026-03-02T09:00", 40, "Bo", "45")),
                                         "J");
  Report byUser = BuildReport(journal.sessions, ReportFilter{}, {ReportKey::User});
  EXPECT_EQ(FormatCsv(byUser), "User,Hours,Decimal hours\r\nAnn,0:01,0.02\r\nBo,0:00,0.00\r\n");
}

}  // namespace
