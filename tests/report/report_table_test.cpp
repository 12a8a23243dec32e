/*
 * Takes journal text through to the finished report inside the test process. Text is parsed into
 * sessions and warnings, arguments into a filter and keys, and both go into a report that is
 * formatted as a table or CSV. Most expected outputs are written out whole, so a change in order,
 * column width or rounding shows up. The day that stands for today is passed in, which keeps the
 * default period fixed. The last table test works on the report's lines instead, to prove that the
 * shown figures add up.
 */
#include "report/report_table.h"

#include <gtest/gtest.h>

#include "report/report_journal.h"
#include "report/report_options.h"
#include "tests/report/journal_fixture.h"
#include "util/run_error.h"

namespace {

// A text that is no date fails the test but does not stop it; the test then goes on with whatever
// day was left, 0 at the start.
int32_t Day(std::string_view text) {
  int32_t day = 0;
  EXPECT_TRUE(ParseDay(text, day)) << text;
  return day;
}

// Week 10 of 2026 (Monday 2 March to Sunday 8 March) and around it.
const std::string kOffice = WithHeader(
    JournalFixtureLine("2026-03-02T09:00", 150, "Ann Lee", "123", "2") +
    JournalFixtureLine("2026-03-02T13:00", 45, "John Smith", "123", "2") +
    JournalFixtureLine("2026-03-03T08:00", 60, "Ann Lee", "123", "3", "roof.dwg") +
    JournalFixtureLine("2026-03-08T23:30", 90, "John Smith", "45", "1", "house.dwg",
                       "Library") +  // into Monday
    JournalFixtureLine("2026-03-09T08:00", 480, "Ann Lee", "45", "1", "house.dwg", "Library roof") +
    JournalFixtureLine("2026-03-01T10:00", 30, "Ann Lee", "45", "1", "house.dwg", "Library roof"));

TEST(ReportJournal, SkipsUnreadableLinesNamingThem) {
  std::string good = JournalFixtureLine("2026-03-02T09:00", 60, "Ann", "123", "2");
  // In order: no fields at all, nine fields, eleven fields, a start on 30 February, an end on 31
  // February, a start on 29 February of a year that is no leap year, hour 24, seconds that are no
  // number, negative seconds, and an empty job number. The end comes before the start in a line.
  const char* bad[] = {
      "just text",
      "2026-03-02T10:00:00\t2026-03-02T09:00:00\t3600\tAnn\t123\t2\tHouse\th.dwg\tstop",
      "2026-03-02T10:00:00\t2026-03-02T09:00:00\t3600\tAnn\t123\t2\tHouse\th.dwg\tstop\tws\tx",
      "2026-03-02T10:00:00\t2026-02-30T09:00:00\t3600\tAnn\t123\t2\tHouse\th.dwg\tstop\tws",
      "2026-02-31T10:00:00\t2026-03-02T09:00:00\t3600\tAnn\t123\t2\tHouse\th.dwg\tstop\tws",
      "2026-03-02T10:00:00\t2025-02-29T09:00:00\t3600\tAnn\t123\t2\tHouse\th.dwg\tstop\tws",
      "2026-03-02T10:00:00\t2026-03-02T24:00:00\t3600\tAnn\t123\t2\tHouse\th.dwg\tstop\tws",
      "2026-03-02T10:00:00\t2026-03-02T09:00:00\t1h\tAnn\t123\t2\tHouse\th.dwg\tstop\tws",
      "2026-03-02T10:00:00\t2026-03-02T09:00:00\t-5\tAnn\t123\t2\tHouse\th.dwg\tstop\tws",
      "2026-03-02T10:00:00\t2026-03-02T09:00:00\t3600\tAnn\t\t2\tHouse\th.dwg\tstop\tws",
  };
  for (const char* line : bad) {
    JournalContents contents = ParseJournal(WithHeader(good + line + "\n" + good), "J");
    EXPECT_EQ(contents.sessions.size(), 2u) << line;
    // This one has to stop the test, because the next line reads the first warning.
    ASSERT_EQ(contents.warnings.size(), 1u) << line;
    EXPECT_EQ(contents.warnings[0], "J: line 3 cannot be read; skipped");
  }
}

TEST(ReportJournal, ReadsFieldsWithOrWithoutHeaderAndCarriageReturns) {
  std::string line = JournalFixtureLine("2026-03-02T09:00", 60, "Ann Lee", "123", " 2");
  // Puts the carriage return just before the newline, as a file with CRLF line ends has it.
  line.insert(line.size() - 1, "\r");
  // The blank lines at the end of the third text must give neither a session nor a warning.
  for (const std::string& text : {WithHeader(line), line, WithHeader(line + "\n\n")}) {
    JournalContents contents = ParseJournal(text, "J");
    ASSERT_EQ(contents.sessions.size(), 1u);
    EXPECT_TRUE(contents.warnings.empty());
    const JournalSession& s = contents.sessions[0];
    EXPECT_EQ(s.startDay, Day("2026-03-02"));
    EXPECT_EQ(s.seconds, 3600);
    EXPECT_EQ(s.user, "Ann Lee");
    EXPECT_EQ(s.job, "123");
    // The space before the 2 is kept: sub numbers are not trimmed on reading.
    EXPECT_EQ(s.sub, " 2");
    EXPECT_EQ(s.drawing, "house.dwg");
  }
}

// Lines with the drawing's host name and the CAD program's end, and the older lines without,
// under either header; --by drawing shows the host name where the line has one.
TEST(ReportJournal, ReadsLinesWithAndWithoutTheHostNameAndTheCadEnd) {
  std::string old = JournalFixtureLine("2026-03-02T09:00", 60, "Ann", "123", "2");
  // Without its newline the old line can take further fields at its end.
  std::string prefix = old.substr(0, old.size() - 1);
  std::string named = prefix + "\tGround floor.dxf\tsignal 9\n";
  // Both new fields are there but empty, so the drawing falls back to house.dwg from the older
  // field.
  std::string unnamed = prefix + "\t\t\n";
  // The header does not decide how a line is read. Old and new lines may stand mixed under either
  // one, so each is judged by its own fields.
  for (std::string_view header : {kJournalHeader, kOldJournalHeader}) {
    JournalContents contents = ParseJournal(std::string(header) + old + named + unnamed, "J");
    ASSERT_EQ(contents.sessions.size(), 3u) << header;
    // The message is put together only when the check fails, so there is a first warning to read
    // by then.
    EXPECT_TRUE(contents.warnings.empty()) << contents.warnings[0];
    EXPECT_EQ(contents.sessions[0].drawing, "house.dwg");
    EXPECT_EQ(contents.sessions[1].drawing, "Ground floor.dxf");
    EXPECT_EQ(contents.sessions[2].drawing, "house.dwg");
  }
  // The two new fields come together or not at all: one more field than the old line, or three
  // more, makes the line unreadable.
  for (const std::string& odd : {prefix + "\tGround floor.dxf\n", prefix + "\ta\tb\tc\n"}) {
    EXPECT_EQ(ParseJournal(odd, "J").warnings.size(), 1u) << odd;
  }
}

TEST(ReportTable, HoursAsHoursAndMinutes) {
  // Half a minute rounds up, so 29 seconds show nothing and 30 show 0:01. 3599 seconds carry into
  // the hour as 1:00, and 100 hours stay hours and do not turn into days.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00"}, {29, "0:00"}, {30, "0:01"}, {3599, "1:00"}, {5400, "1:30"}, {360000, "100:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(HoursText(seconds), text) << seconds;
}

// The arguments as the command line would give them, and the whole table expected for them.
struct TableCase {
  std::vector<std::string> args;
  std::string table;
};

TEST(ReportTable, TablesOfTheOfficeJournal) {
  // In the default week, job 123 has 150 + 45 minutes for sub 2, which is 3:15, and 60 for sub 3.
  // Job 45 shows "Library roof" although its only line in that week says "Library": the
  // description may come from a session outside the period. A --from alone leaves the end open, so
  // week 11 appears, and --user matches without regard to case. When nothing matches, the heading
  // and a total of 0:00 remain.
  const TableCase cases[] = {
      {{},  // the current week by job and sub number; a session counts where it started; job
            // numbers sort as numbers; a job's description is its newest line's
       "Job    Description   Sub    Hours\n"
       "---------------------------------\n"
       "45     Library roof  1       1:30\n"
       "45                   total   1:30\n"
       "123    House         2       3:15\n"
       "123    House         3       1:00\n"
       "123                  total   4:15\n"
       "---------------------------------\n"
       "Total                        5:45\n"},
      {{"--by", "user"},
       "User        Hours\n"
       "-----------------\n"
       "Ann Lee      3:30\n"
       "John Smith   2:15\n"
       "-----------------\n"
       "Total        5:45\n"},
      {{"--by=sub", "--from", "2026-03-01", "--to", "2026-03-09"},
       "Sub    Description   Hours\n"
       "--------------------------\n"
       "45.1   Library roof  10:00\n"
       "123.2  House          3:15\n"
       "123.3  House          1:00\n"
       "--------------------------\n"
       "Total                14:15\n"},
      {{"--by", "week,job", "--from", "2026-03-01"},
       "Week                   Job    Description   Hours\n"
       "-------------------------------------------------\n"
       "W09 23 Feb-1 Mar 2026  45     Library roof   0:30\n"
       "W09 23 Feb-1 Mar 2026  total                 0:30\n"
       "W10 2-8 Mar 2026       45     Library roof   1:30\n"
       "W10 2-8 Mar 2026       123    House          4:15\n"
       "W10 2-8 Mar 2026       total                 5:45\n"
       "W11 9-15 Mar 2026      45     Library roof   8:00\n"
       "W11 9-15 Mar 2026      total                 8:00\n"
       "-------------------------------------------------\n"
       "Total                                       14:15\n"},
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
       "Job    Description  Sub  Hours\n"
       "------------------------------\n"
       "------------------------------\n"
       "Total                     0:00\n"},
  };
  JournalContents journal = ParseJournal(kOffice, "J");
  // A line lost here would make every table below wrong, so the test stops at once.
  ASSERT_TRUE(journal.warnings.empty());
  for (const TableCase& c : cases) {
    // 5 March 2026 is a Thursday; it sets the week of the cases that name no period.
    ReportOptions options = ParseReportOptions(c.args, Day("2026-03-05"));
    Report report = BuildReport(journal.sessions, options.filter, options.keys);
    EXPECT_EQ(FormatTable(report), c.table) << ::testing::PrintToString(c.args);
  }
}

TEST(ReportTable, WidthsCountCharactersNotBytes) {
  // "Jürgen" has six characters in seven bytes. The name column is six wide, so counting bytes
  // would push the hours of the other rows one place to the right.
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
  // A comma or a quote puts the field in quotes, and a quote inside is doubled; a plain name stays
  // bare. The decimal hours still add up: 1.50 + 0.02 + 0.33 is 1.85, the 111 minutes in all.
  EXPECT_EQ(FormatCsv(BuildReport(journal.sessions, all, {ReportKey::Drawing, ReportKey::User})),
            "Drawing,User,Hours,Decimal hours\r\n"
            "\"a,b.dwg\",Ann,1:30,1.50\r\n"
            "plain.dwg,Ann,0:01,0.02\r\n"
            "\"say \"\"x\"\".dwg\",Ann,0:20,0.33\r\n");
}

// Weeks carry their dates in tables; the CSV keeps the ISO week and adds its first day, and the
// job's description, as new last columns.
TEST(ReportTable, WeekLabelsAndTheCsvsNewColumns) {
  // The month and year are written once when Monday and Sunday share them. An ISO week belongs to
  // the year of its Thursday: the week from 29 December 2025 has Thursday 1 January 2026 and is
  // W01, while the one from 28 December 2026 has Thursday 31 December and is W53.
  const std::pair<const char*, const char*> labels[] = {
      {"2026-10-26", "W44 26 Oct-1 Nov 2026"},
      {"2026-03-02", "W10 2-8 Mar 2026"},
      {"2025-12-29", "W01 29 Dec 2025-4 Jan 2026"},
      {"2026-12-28", "W53 28 Dec 2026-3 Jan 2027"},
  };
  for (const auto& [monday, label] : labels) EXPECT_EQ(WeekLabel(Day(monday)), label) << monday;

  JournalContents journal = ParseJournal(kOffice, "J");
  // A filter left as it is sets no period, so all three weeks come out.
  ReportFilter all;
  // The session begun at 23:30 on Sunday 8 March counts whole in week 10, though 60 of its 90
  // minutes fall on Monday. CSV has no total lines.
  EXPECT_EQ(FormatCsv(BuildReport(journal.sessions, all, {ReportKey::Week, ReportKey::Job})),
            "Week,Job,Hours,Decimal hours,Description,Week start\r\n"
            "2026-W09,45,0:30,0.50,Library roof,2026-02-23\r\n"
            "2026-W10,45,1:30,1.50,Library roof,2026-03-02\r\n"
            "2026-W10,123,4:15,4.25,House,2026-03-02\r\n"
            "2026-W11,45,8:00,8.00,Library roof,2026-03-09\r\n");
}

// Job numbers that are numbers sort by value (one value by its text: 0123 before 123), before
// the others, which sort as text; sub numbers likewise within their job.
TEST(ReportTable, JobNumbersSortAsNumbersThenAsText) {
  std::string lines;
  // The jobs come in mixed order and sub 10 before sub 9, so neither the journal's order nor plain
  // text order, which puts "10" before "9", can pass.
  for (const char* job : {"9001", "88", "A7", "123", "77", "501", "124", "0123", "B"}) {
    lines += JournalFixtureLine("2026-03-02T09:00", 60, "Ann", job, "10");
    lines += JournalFixtureLine("2026-03-02T09:00", 60, "Ann", job, "9");
  }
  JournalContents journal = ParseJournal(lines, "J");
  // With Sub as the only key a row's key is job and sub joined by a dot, yet the two parts are
  // compared one after the other: 77.9 comes before 77.10.
  Report report = BuildReport(journal.sessions, ReportFilter{}, {ReportKey::Sub});
  std::vector<std::string> order;
  for (const ReportRow& row : report.rows) order.push_back(row.keys[0]);
  EXPECT_EQ(order,
            (std::vector<std::string>{"77.9", "77.10", "88.9", "88.10", "0123.9", "0123.10",
                                      "123.9", "123.10", "124.9", "124.10", "501.9", "501.10",
                                      "9001.9", "9001.10", "A7.9", "A7.10", "B.9", "B.10"}));
}

// Every figure comes from whole seconds: the total rounds half up, and each level's rows get
// their shares by the largest remainders, so that they sum to the line above them, in h:mm and
// in decimal hours alike.
TEST(ReportTable, RowsAddUpToTheirTotals) {
  JournalContents halves =
      ParseJournal(JournalFixtureLine("2026-03-02T09:00", 0, "Ann", "1", "1") +
                       JournalFixtureLine("2026-03-02T10:00", 0, "Bo", "1", "1"),
                   "J");
  // The fixture takes whole minutes, so the odd seconds are set here. Two sessions of 90 seconds
  // make 3 minutes. Each has 1 whole minute and an equal remainder, and the minute left over goes
  // to the first row. In hundredths of an hour the total is 5, shared as 3 and 2.
  for (JournalSession& session : halves.sessions) session.seconds = 90;
  Report byUser = BuildReport(halves.sessions, ReportFilter{}, {ReportKey::User});
  EXPECT_EQ(FormatTable(byUser),
            "User   Hours\n"
            "------------\n"
            "Ann     0:02\n"
            "Bo      0:01\n"
            "------------\n"
            "Total   0:03\n");
  EXPECT_EQ(FormatCsv(byUser), "User,Hours,Decimal hours\r\nAnn,0:02,0.03\r\nBo,0:01,0.02\r\n");

  halves.sessions.resize(1);
  // 10530 seconds are 175.5 minutes and 292.5 hundredths of an hour; both halves round up, to 2:56
  // and 2.93.
  halves.sessions[0].seconds = 10530;
  EXPECT_EQ(FormatCsv(BuildReport(halves.sessions, ReportFilter{}, {ReportKey::User})),
            "User,Hours,Decimal hours\r\nAnn,2:56,2.93\r\n");

  // Seconds of the parts, and the minutes each should be shown with. The total is rounded first
  // and then shared out, so a part may get less than its own rounding: 90 seconds alone would show
  // 2 minutes, but the third part gets 1. An empty list must give an empty result.
  const std::pair<std::vector<int64_t>, std::vector<int64_t>> shares[] = {
      {{90, 90, 90}, {2, 2, 1}},         // 4.5 minutes: 5, the first two remainders win
      {{29, 29, 29, 29}, {1, 1, 0, 0}},  // each rounds to 0, together to 2
      {{3600, 0}, {60, 0}},
      {{}, {}},
  };
  for (const auto& [seconds, minutes] : shares) {
    int64_t total = 0;
    for (int64_t part : seconds) total += part;
    std::vector<int64_t> got;
    for (ShownHours shown : ShareHours(seconds, RoundedHours(total))) got.push_back(shown.minutes);
    EXPECT_EQ(got, minutes) << ::testing::PrintToString(seconds);
  }

  // Six people, eight weeks, sessions of odd lengths: at every level the rows sum to the line
  // above them.
  std::vector<JournalSession> sessions;
  // The seed is fixed and the arithmetic is unsigned, which wraps the same way everywhere, so each
  // run gets the same 600 sessions and a failure can be repeated.
  uint32_t seed = 12345;
  const char* users[] = {"Ann", "Bo", "Cy", "Di", "Ed", "Flo"};
  const char* jobs[] = {"9", "77", "123", "501", "9001"};
  for (int i = 0; i < 600; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Days run over 56 days from Monday 7 September 2026, and lengths go up to 19999 seconds, so
    // hardly any is a whole number of minutes.
    sessions.push_back({Day("2026-09-07") + static_cast<int32_t>(seed % 56),
                        static_cast<int32_t>(seed / 56 % 20000), users[seed / 7 % 6],
                        jobs[seed / 11 % 5], "1", "Job", "a.dwg"});
  }
  // Lists of one key and of two are both needed, as only those with two have group totals between
  // the rows and the total.
  const std::vector<ReportKey> keyings[] = {{ReportKey::User},
                                            {ReportKey::Week, ReportKey::Job},
                                            {ReportKey::Job, ReportKey::User},
                                            {ReportKey::Day}};
  for (const std::vector<ReportKey>& keys : keyings) {
    std::vector<TableLine> lines = TableLines(BuildReport(sessions, ReportFilter{}, keys));
    // The first sums the rows since the last group total, the second sums the groups.
    ShownHours group, all;
    for (const TableLine& line : lines) {
      if (line.kind == LineKind::Row) {
        group.minutes += line.shown.minutes;
        group.hundredths += line.shown.hundredths;
        continue;
      }
      // With two keys this runs at each group total. With one key there is none, so it runs at the
      // total line and hands over the sum of all rows just before the check below.
      if (line.kind == LineKind::GroupTotal || keys.size() == 1) {
        if (keys.size() == 2) {
          EXPECT_EQ(group.minutes, line.shown.minutes);
          EXPECT_EQ(group.hundredths, line.shown.hundredths);
          // Goes on with the printed subtotal, so that a wrong group is reported once and does not
          // fail the total as well.
          group = line.shown;
        }
        all.minutes += group.minutes;
        all.hundredths += group.hundredths;
        group = {};
      }
      if (line.kind == LineKind::Total) {
        EXPECT_EQ(all.minutes, line.shown.minutes) << keys.size();
        EXPECT_EQ(all.hundredths, line.shown.hundredths) << keys.size();
        // Rounds half up in whole numbers: 60 seconds to a minute and 36 to a hundredth of an
        // hour, with half of each added before the division.
        EXPECT_EQ(line.shown.minutes, (line.seconds + 30) / 60);
        EXPECT_EQ(line.shown.hundredths, (line.seconds + 18) / 36);
      }
    }
  }
}

TEST(ReportOptions, DefaultsAndErrors) {
  // A Sunday still belongs to the week begun on the Monday before it, so the period ends on the
  // day itself.
  ReportOptions defaults = ParseReportOptions({}, Day("2026-03-08"));  // a Sunday
  EXPECT_EQ(PeriodText(defaults.filter), "2026-03-02 to 2026-03-08");
  EXPECT_EQ(defaults.output, ReportOutput::Table);
  // A value may follow its option as the next argument or after an equals sign. Day 0 stands for
  // today here and does not show, as a given --from replaces the default week.
  ReportOptions html = ParseReportOptions({"--html", "p.html", "--from=2026-01-05"}, 0);
  EXPECT_EQ(html.output, ReportOutput::Html);
  EXPECT_EQ(html.htmlFile, "p.html");
  EXPECT_EQ(PeriodText(html.filter), "from 2026-01-05");
  // Among these are three keys where two are the most, an empty key after a comma, a date without
  // leading zeros, a date that does not exist, two outputs at once and a value for an option that
  // takes none. Shortened options such as --chec are refused too.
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
      {"--from", "2026-03-09", "--to", "2026-03-08"},
  };
  for (const std::vector<std::string>& args : wrong) {
    try {
      ParseReportOptions(args, 0);
      // Reached only when the arguments were accepted without an error.
      ADD_FAILURE() << "taken: " << ::testing::PrintToString(args);
    } catch (const RunError& failure) {
      // Being refused is not enough: the code must be the one for wrong usage. An exception of
      // another type is not caught here and fails the test.
      EXPECT_EQ(failure.code, kErrUsage) << ::testing::PrintToString(args);
    }
  }
}

}  // namespace
