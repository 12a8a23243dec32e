#include "report/report_table.h"

#include <gtest/gtest.h>

#include "report/report_journal.h"
#include "report/report_options.h"
#include "tests/report/journal_fixture.h"
#include "util/run_error.h"

namespace {

int32_t Day(std::string_view text) {
  int32_t day = 0;
  EXPECT_TRUE(ParseDay(text, day)) << text;
  return day;
}

// Week 10 of 2026 (Monday 2 March to Sunday 8 March) and around it.
const std::string kOffice =
    WithHeader(JournalFixtureLine("2026-03-02T09:00", 150, "Ann Lee", "123", "2") +
               JournalFixtureLine("2026-03-02T13:00", 45, "John Smith", "123", "2") +
               JournalFixtureLine("2026-03-03T08:00", 60, "Ann Lee", "123", "3", "roof.dwg") +
               JournalFixtureLine("2026-03-08T23:30", 90, "John Smith", "45", "1") +  // into Monday
               JournalFixtureLine("2026-03-09T08:00", 480, "Ann Lee", "45", "1") +
               JournalFixtureLine("2026-03-01T10:00", 30, "Ann Lee", "45", "1"));

TEST(ReportJournal, SkipsUnreadableLinesNamingThem) {
  std::string good = JournalFixtureLine("2026-03-02T09:00", 60, "Ann", "123", "2");
  const char* bad[] = {
      "just text",
      "2026-03-02T10:00:00\t2026-03-02T09:00:00\t3600\tAnn\t123\t2\tHouse\th.dwg\tstop",
      "2026-03-02T10:00:00\t2026-03-02T09:00:00\t3600\tAnn\t123\t2\tHouse\th.dwg\tstop\tws\tx",
      "2026-03-02T10:00:00\t2026-02-30T09:00:00\t3600\tAnn\t123\t2\tHouse\th.dwg\tstop\tws",
      "2026-03-02T10:00:00\t2026-03-02T24:00:00\t3600\tAnn\t123\t2\tHouse\th.dwg\tstop\tws",
      "2026-03-02T10:00:00\t2026-03-02T09:00:00\t1h\tAnn\t123\t2\tHouse\th.dwg\tstop\tws",
      "2026-03-02T10:00:00\t2026-03-02T09:00:00\t-5\tAnn\t123\t2\tHouse\th.dwg\tstop\tws",
      "2026-03-02T10:00:00\t2026-03-02T09:00:00\t3600\tAnn\t\t2\tHouse\th.dwg\tstop\tws",
  };
  for (const char* line : bad) {
    JournalContents contents = ParseJournal(WithHeader(good + line + "\n" + good), "J");
    EXPECT_EQ(contents.sessions.size(), 2u) << line;
    ASSERT_EQ(contents.warnings.size(), 1u) << line;
    EXPECT_EQ(contents.warnings[0], "J: line 3 cannot be read; skipped");
  }
}

TEST(ReportJournal, ReadsFieldsWithOrWithoutHeaderAndCarriageReturns) {
  std::string line = JournalFixtureLine("2026-03-02T09:00", 60, "Ann Lee", "123", " 2");
  line.insert(line.size() - 1, "\r");
  for (const std::string& text : {WithHeader(line), line, WithHeader(line + "\n\n")}) {
    JournalContents contents = ParseJournal(text, "J");
    ASSERT_EQ(contents.sessions.size(), 1u);
    EXPECT_TRUE(contents.warnings.empty());
    const JournalSession& s = contents.sessions[0];
    EXPECT_EQ(s.startDay, Day("2026-03-02"));
    EXPECT_EQ(s.seconds, 3600);
    EXPECT_EQ(s.user, "Ann Lee");
    EXPECT_EQ(s.job, "123");
    EXPECT_EQ(s.sub, " 2");
    EXPECT_EQ(s.drawing, "house.dwg");
  }
}

// Lines with the drawing's host name and the CAD program's end, and the older lines without,
// under either header; --by drawing shows the host name where the line has one.
TEST(ReportJournal, ReadsLinesWithAndWithoutTheHostNameAndTheCadEnd) {
  std::string old = JournalFixtureLine("2026-03-02T09:00", 60, "Ann", "123", "2");
  std::string prefix = old.substr(0, old.size() - 1);
  std::string named = prefix + "\tGround floor.dxf\tsignal 9\n";
  std::string unnamed = prefix + "\t\t\n";
  for (std::string_view header : {kJournalHeader, kOldJournalHeader}) {
    JournalContents contents = ParseJournal(std::string(header) + old + named + unnamed, "J");
    ASSERT_EQ(contents.sessions.size(), 3u) << header;
    EXPECT_TRUE(contents.warnings.empty()) << contents.warnings[0];
    EXPECT_EQ(contents.sessions[0].drawing, "house.dwg");
    EXPECT_EQ(contents.sessions[1].drawing, "Ground floor.dxf");
    EXPECT_EQ(contents.sessions[2].drawing, "house.dwg");
  }
  for (const std::string& odd : {prefix + "\tGround floor.dxf\n", prefix + "\ta\tb\tc\n"}) {
    EXPECT_EQ(ParseJournal(odd, "J").warnings.size(), 1u) << odd;
  }
}

TEST(ReportDates, IsoWeeksAndMonths) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"2026-03-04", "2026-W10", "2026-03-02"}, {"2026-03-08", "2026-W10", "2026-03-02"},
      {"2026-01-01", "2026-W01", "2025-12-29"}, {"2027-01-01", "2026-W53", "2026-12-28"},
      {"2024-12-30", "2025-W01", "2024-12-30"}, {"2021-01-03", "2020-W53", "2020-12-28"},
  };
  for (const auto& [day, week, monday] : cases) {
    EXPECT_EQ(WeekText(Day(day)), week) << day;
    EXPECT_EQ(DayText(WeekStart(Day(day))), monday) << day;
  }
  EXPECT_EQ(MonthText(MonthNumber(Day("2026-03-04"))), "2026-03");
  EXPECT_EQ(MonthText(MonthNumber(Day("2025-12-31"))), "2025-12");
}

TEST(ReportTable, HoursAsHoursAndMinutes) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00"}, {29, "0:00"}, {30, "0:01"}, {3599, "1:00"}, {5400, "1:30"}, {360000, "100:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(HoursText(seconds), text) << seconds;
}

struct TableCase {
  std::vector<std::string> args;
  std::string table;
};

TEST(ReportTable, TablesOfTheOfficeJournal) {
  const TableCase cases[] = {
      {{},  // the current week by job and sub number; a session counts where it started
       "Job    Sub    Hours\n"
       "-------------------\n"
       "123    2       3:15\n"
       "123    3       1:00\n"
       "123    total   4:15\n"
       "45     1       1:30\n"
       "45     total   1:30\n"
       "-------------------\n"
       "Total          5:45\n"},
      {{"--by", "user"},
       "User        Hours\n"
       "-----------------\n"
       "Ann Lee      3:30\n"
       "John Smith   2:15\n"
       "-----------------\n"
       "Total        5:45\n"},
      {{"--by=sub", "--from", "2026-03-01", "--to", "2026-03-09"},
       "Sub    Hours\n"
       "------------\n"
       "123.2   3:15\n"
       "123.3   1:00\n"
       "45.1   10:00\n"
       "------------\n"
       "Total  14:15\n"},
      {{"--by", "week,job", "--from", "2026-03-01"},
       "Week      Job    Hours\n"
       "----------------------\n"
       "2026-W09  45      0:30\n"
       "2026-W09  total   0:30\n"
       "2026-W10  123     4:15\n"
       "2026-W10  45      1:30\n"
       "2026-W10  total   5:45\n"
       "2026-W11  45      8:00\n"
       "2026-W11  total   8:00\n"
       "----------------------\n"
       "Total            14:15\n"},
      {{"--by", "day", "--job", "45", "--to", "2026-03-08"},
       "Day         Hours\n"
       "-----------------\n"
       "2026-03-01   0:30\n"
       "2026-03-08   1:30\n"
       "-----------------\n"
       "Total        2:00\n"},
      {{"--by", "month,drawing", "--user", "ANN LEE", "--from", "2026-01-01"},
       "Month    Drawing    Hours\n"
       "-------------------------\n"
       "2026-03  house.dwg  11:00\n"
       "2026-03  roof.dwg    1:00\n"
       "2026-03  total      12:00\n"
       "-------------------------\n"
       "Total               12:00\n"},
      {{"--job", "999"},
       "Job    Sub  Hours\n"
       "-----------------\n"
       "-----------------\n"
       "Total        0:00\n"},
  };
  JournalContents journal = ParseJournal(kOffice, "J");
  ASSERT_TRUE(journal.warnings.empty());
  for (const TableCase& c : cases) {
    ReportOptions options = ParseReportOptions(c.args, Day("2026-03-05"));
    Report report = BuildReport(journal.sessions, options.filter, options.keys);
    EXPECT_EQ(FormatTable(report), c.table) << ::testing::PrintToString(c.args);
  }
}

TEST(ReportTable, WidthsCountCharactersNotBytes) {
  JournalContents journal =
      ParseJournal(JournalFixtureLine("2026-03-02T09:00", 60, "J\xC3\xBCrgen", "1", "1") +
                       JournalFixtureLine("2026-03-02T11:00", 60, "Ann", "1", "1"),
                   "J");
  ReportFilter all;
  EXPECT_EQ(FormatTable(BuildReport(journal.sessions, all, {ReportKey::User})),
            "User    Hours\n"
            "-------------\n"
            "Ann      1:00\n"
            "J\xC3\xBCrgen   1:00\n"
            "-------------\n"
            "Total    2:00\n");
}

TEST(ReportCsv, QuotesAsSpreadsheetsRead) {
  JournalContents journal = ParseJournal(
      JournalFixtureLine("2026-03-02T09:00", 90, "Ann", "123", "2", "a,b.dwg") +
          JournalFixtureLine("2026-03-02T11:00", 20, "Ann", "123", "2", "say \"x\".dwg") +
          JournalFixtureLine("2026-03-02T12:00", 1, "Ann", "123", "2", "plain.dwg"),
      "J");
  ReportFilter all;
  EXPECT_EQ(FormatCsv(BuildReport(journal.sessions, all, {ReportKey::Drawing, ReportKey::User})),
            "Drawing,User,Hours,Decimal hours\r\n"
            "\"a,b.dwg\",Ann,1:30,1.50\r\n"
            "plain.dwg,Ann,0:01,0.02\r\n"
            "\"say \"\"x\"\".dwg\",Ann,0:20,0.33\r\n");
}

TEST(ReportOptions, DefaultsAndErrors) {
  ReportOptions defaults = ParseReportOptions({}, Day("2026-03-08"));  // a Sunday
  EXPECT_EQ(PeriodText(defaults.filter), "2026-03-02 to 2026-03-08");
  EXPECT_EQ(defaults.output, ReportOutput::Table);
  ReportOptions html = ParseReportOptions({"--html", "p.html", "--from=2026-01-05"}, 0);
  EXPECT_EQ(html.output, ReportOutput::Html);
  EXPECT_EQ(html.htmlFile, "p.html");
  EXPECT_EQ(PeriodText(html.filter), "from 2026-01-05");
  const std::vector<std::string> wrong[] = {
      {"--by", "colour"},
      {"--by", "job,user,day"},
      {"--by", "job,"},
      {"--from", "2026-3-1"},
      {"--to", "2026-02-30"},
      {"--job"},
      {"--csv", "--check"},
      {"--frobnicate"},
      {"stray"},
      {"--chec"},
      {"--csv=yes"},
      {"--htm", "p.html"},
  };
  for (const std::vector<std::string>& args : wrong) {
    try {
      ParseReportOptions(args, 0);
      ADD_FAILURE() << "taken: " << ::testing::PrintToString(args);
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.code, kErrUsage) << ::testing::PrintToString(args);
    }
  }
}

}  // namespace
