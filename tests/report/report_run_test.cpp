// tarvelin-report as a process on a site: the journal of the configured log directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/logger/korvash_site.h"
#include "tests/report/journal_fixture.h"

namespace {

// Each test gets a site of its own with the program installed on it. The journal is written with
// Journal() before Report() starts the program, since the program runs as a separate process and
// finds only what is on the disk.
class ReportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = site_.Builder().Install(REPORT_PROGRAM, "c/tarvelin", "tarvelin-report");
  }
  // The program sees this same file as f:\logs\tarvelin.jnl, the name its messages give.
  void Journal(std::string_view text) const {
    WriteHostFile(site_.Host("f/logs/tarvelin.jnl"), text);
  }
  // The clock stands at Thursday 5 March 2026, so a run without a period reports Monday 2 to
  // Sunday 8 March, whatever day the tests run.
  RunResult Report(const std::vector<std::string>& args) const {
    return RunProcess(FakedClockCommand(program_, args, "2026-03-05 10:00:00"),
                      RunEnvironment(site_.Drives()));
  }
  KorvashSite site_;
  std::string program_;
};

TEST_F(ReportRun, ConfiguredJournalWithAnUnreadableLine) {
  Journal(WithHeader(JournalFixtureLine("2026-03-02T09:00", 90, "Ann", "123", "2") + "garbage\n" +
                     JournalFixtureLine("2026-03-04T09:00", 30, "Ann", "123", "2")));
  RunResult run = Report({});
  // A skipped line is only a warning: the status stays 0 and the text goes to the error stream,
  // which keeps the table on the output whole.
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output,
            "Hours 2026-03-02 to 2026-03-08\n\n"
            "Job    Description  Sub    Hours\n"
            "--------------------------------\n"
            "123    House        2       2:00\n"
            "123                 total   2:00\n"
            "--------------------------------\n"
            "Total                       2:00\n");
  EXPECT_EQ(run.errors,
            "tarvelin-report: f:\\logs\\tarvelin.jnl: line 3 cannot be read; skipped\n");
}

// A booking may be appending while the report reads: its line, not yet ended, counts later.
TEST_F(ReportRun, LeavesALineStillBeingWritten) {
  std::string written = JournalFixtureLine("2026-03-02T09:00", 90, "Ann", "123", "2");
  std::string writing = JournalFixtureLine("2026-03-04T09:00", 30, "Bo", "123", "2");
  // Only the line's end is cut off. All its fields are there, so nothing but the missing newline
  // tells the program to leave it.
  writing.pop_back();
  Journal(WithHeader(written + writing));
  // The same file is read once as the configured journal and once by its host path, and both ways
  // must leave out Bo without a warning.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--csv", "--by", "user"},
        {"--csv", "--by", "user", "--journal", site_.Host("f/logs/tarvelin.jnl")}}) {
    RunResult run = Report(args);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "User,Hours,Decimal hours\r\nAnn,1:30,1.50\r\n");
    EXPECT_EQ(run.errors, "");
  }
}

TEST_F(ReportRun, OutputsAndFailures) {
  // The steps below share this journal, so the one that removes it has to come last.
  Journal(WithHeader(JournalFixtureLine("2026-03-02T09:00", 90, "Ann", "123", "2")));
  RunResult csv = Report({"--csv", "--by", "user"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.output, "User,Hours,Decimal hours\r\nAnn,1:30,1.50\r\n");

  std::string page = site_.Host("report.html");
  RunResult html = Report({"--html", page});
  EXPECT_EQ(html.status, 0) << html.errors;
  EXPECT_NE(ReadHostFile(page).find("<svg id=\"weeks\""), std::string::npos);

  // The job log is empty, so the journal's 1:30:00 stands against 0:00:00 and the whole of it is
  // the difference. A difference gives status 1, apart from the 2 of a run that fails.
  WriteHostFile(site_.Host("f/logs/123.LOG"), "");
  RunResult check = Report({"--check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.output.find("123       \"2  \"    1:30:00     0:00:00     1:30:00"),
            std::string::npos)
      << check.output;

  // The file named by --journal is read in place of the configured one. Its session is on 3 March,
  // inside the default week, or Bo would not show.
  std::string copy = site_.Host("copy.jnl");
  WriteHostFile(copy, WithHeader(JournalFixtureLine("2026-03-03T09:00", 60, "Bo", "9", "1")));
  RunResult given = Report({"--journal", copy, "--by", "user"});
  EXPECT_EQ(given.status, 0) << given.errors;
  EXPECT_NE(given.output.find("Bo      1:00"), std::string::npos) << given.output;

  RunResult wrong = Report({"--by", "colour"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.errors.find("unknown key for --by: colour"), std::string::npos);
  RunResult backwards = Report({"--from", "2026-03-09", "--to", "2026-03-02"});
  EXPECT_EQ(backwards.status, 2);
  EXPECT_EQ(backwards.output, "");
  EXPECT_NE(backwards.errors.find("--from 2026-03-09 is later than --to 2026-03-02"),
            std::string::npos)
      << backwards.errors;

  // A journal that does not exist is an error and not an empty report.
  std::filesystem::remove(site_.Host("f/logs/tarvelin.jnl"));
  RunResult missing = Report({});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.errors.find("f:\\logs\\tarvelin.jnl: file not found (bookings are journaled"),
            std::string::npos)
      << missing.errors;
}

// A line with a day that never was is damaged: --check names it and leaves its hours out of
// the comparison, so the job log that holds them shows the difference.
TEST_F(ReportRun, CheckNamesALineOnNoDate) {
  Journal(WithHeader(JournalFixtureLine("2026-03-02T09:00", 90, "Ann", "123", "2") +
                     JournalFixtureLine("2026-02-31T09:00", 30, "Ann", "123", "2")));
  WriteHostFile(site_.Host("f/logs/123.LOG"), "");
  RunResult check = Report({"--check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.errors,
            "tarvelin-report: f:\\logs\\tarvelin.jnl: line 3 cannot be read; skipped\n");
  EXPECT_NE(check.output.find("123       \"2  \"    1:30:00     0:00:00     1:30:00"),
            std::string::npos)
      << check.output;
}

// A temp on a drive that this map lacks (as t:\ outside a session) is no concern of the report:
// it reads the log directory alone.
TEST_F(ReportRun, OutsideASessionReadsOnlyTheLogDirectory) {
  site_.Config("temp=q:\\\r\nlog=f:\\logs\r\n");
  Journal(WithHeader(JournalFixtureLine("2026-03-02T09:00", 90, "Ann", "123", "2")));
  RunResult run = Report({"--by", "user"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("Ann     1:30"), std::string::npos) << run.output;

  // The log directory, unlike the temp one, has to exist: without it the run ends with status 2.
  site_.Config("temp=q:\\\r\nlog=f:\\gone\r\n");
  RunResult gone = Report({});
  EXPECT_EQ(gone.status, 2);
  EXPECT_NE(gone.errors.find("Cannot find subdirectory f:\\gone"), std::string::npos)
      << gone.errors;
}

}  // namespace
