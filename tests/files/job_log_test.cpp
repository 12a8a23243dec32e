/*
 * Checks the job log, a file of 80-byte records whose first four are the header, both as text and
 * as a file. The first tests call the functions that form, find, add up and total the lines on
 * strings alone. The later ones book through BookIntoJobLog on a file in a temporary site and
 * compare the whole file afterwards. A line is found by its three-byte sub number at offset 41,
 * and its time field starts at offset 47. The failure tests require that a booking which cannot be
 * finished leaves the file byte for byte as it was.
 */
#include "files/job_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "shared/banner.h"
#include "tests/logger/house_session.h"
#include "tests/logger/log_records.h"
#include "tests/support/temp_site.h"
#include "util/run_error.h"

namespace {

// The same session under another sub number, which is what decides the line that a booking goes
// to.
SessionRecord WithSub(std::string subNumber) {
  SessionRecord session = kHouse;
  session.subNumber = std::move(subNumber);
  return session;
}

// A job log line of job 123 with the given sub number and time field.
std::string TotalsLine(std::string_view sub, std::string_view time) {
  // The blanks put the sub number at offset 41 and the time at 47. A sub number that is not three
  // bytes long would shift the time out of its field.
  return Record("House" + std::string(30, ' ') + "123  ." + std::string(sub) + "   " +
                std::string(time));
}

TEST(JobLogRecords, TotalsPerLine) {
  // 2:25:30 is 7200 + 1500 + 30 = 8730 seconds. Blanks around the hours are allowed: "  12 :05:00"
  // is 43200 + 300 = 43500. The sub numbers keep their blanks, so "2  " and " 2 " are separate
  // entries.
  std::string log = kHeader + TotalsLine("2  ", "00002:25:30") + TotalsLine(" 2 ", "00000:00:45") +
                    TotalsLine("2a ", "  12 :05:00");
  std::vector<std::pair<std::string, int64_t>> totals = JobLogTotals(log);
  std::vector<std::pair<std::string, int64_t>> expected = {
      {"2  ", 8730}, {" 2 ", 45}, {"2a ", 43500}};
  EXPECT_EQ(totals, expected);
  EXPECT_TRUE(JobLogTotals(kHeader).empty());
}

TEST(JobLogRecords, RecordCountRoundsHalvesToEven) {
  // With 80-byte records, 40 bytes are half a record and give 0, 120 are 1.5 and give 2, 200 are
  // 2.5 and give 2. The last size is 32767 whole records; one record more is refused.
  const std::pair<int64_t, int32_t> cases[] = {{0, 0},   {39, 0},         {40, 0},  {41, 1},
                                               {80, 1},  {120, 2},        {200, 2}, {201, 3},
                                               {400, 5}, {2621360, 32767}};
  for (const auto& [size, count] : cases) EXPECT_EQ(RecordCount(size), count) << size;
  EXPECT_THROW(RecordCount(2621440), RunError);
}

TEST(JobLogRecords, HeaderAndNewLine) {
  EXPECT_EQ(HeaderRecords(), kHeader);
  EXPECT_EQ(NewJobLogLine(kHouse, "00:45:10"),
            Record("House extension, Main Street       123  .2     00000:45:10"));
  // Values too long for their fields are cut at the end, to 33, 5 and 3 bytes, so that they never
  // push the time field out of place.
  SessionRecord longer = kHouse;
  longer.jobDescription = std::string(40, 'd');
  longer.jobNumber = "1234567";
  longer.subNumber = "ABCD";
  EXPECT_EQ(NewJobLogLine(longer, "01:02:03"),
            Record(std::string(33, 'd') + "  12345.ABC   00001:02:03"));
}

TEST(JobLogRecords, AddElapsedCarries) {
  // Seconds carry into minutes and minutes into hours: 2:59:30 and 45 seconds make 3:00:15. The
  // third row reaches the highest hour allowed, 32767, and the last shows that hours padded with
  // blanks are written back with zeros.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"00000:45:10", "00:20:00", "00001:05:10"},
      {"00002:59:30", "00:00:45", "00003:00:15"},
      {"32766:59:59", "00:00:01", "32767:00:00"},
      {"  12 :05:00", "01:00:00", "00013:05:00"},
  };
  for (const auto& [time, elapsed, sum] : cases) {
    std::string line =
        Record(std::string("House                              123  .2     ") + time);
    std::string expected =
        Record(std::string("House                              123  .2     ") + sum);
    EXPECT_EQ(AddElapsed(line, elapsed), expected) << time << " + " << elapsed;
  }
  // The hours may not pass 32767. The first two would reach 32768 with the added hour, and the
  // third is past the limit before anything is added.
  for (const char* full : {"32767:59:59", "32767:00:00", "99999:00:00"}) {
    std::string line =
        Record(std::string("House                              123  .2     ") + full);
    EXPECT_THROW(AddElapsed(line, "01:00:00"), RunError) << full;
  }
}

TEST(JobLogRecords, SubNumbersMatchExactly) {
  std::string lines = Record("A                                  123  .2     00000:01:00") +
                      Record("B                                  123  .2a    00000:02:00") +
                      Record("C                                  123  . 2    00000:03:00") +
                      Record("D                                  123  .2A    00000:04:00");
  // The 5 is the number of the first line handed in, as after a header of four records. The
  // matches are therefore numbered 5 to 8.
  EXPECT_EQ(FindSubNumber(lines, 5, "2  ")->number, 5);
  EXPECT_EQ(FindSubNumber(lines, 5, "2a ")->number, 6);
  EXPECT_EQ(FindSubNumber(lines, 5, " 2 ")->number, 7);
  EXPECT_EQ(FindSubNumber(lines, 5, "2A ")->number, 8);
  // The fourth line begins after three records of 80 bytes, at 240, and the record found is the
  // whole line.
  EXPECT_EQ(FindSubNumber(lines, 5, "2A ")->record, lines.substr(240));
  EXPECT_FALSE(FindSubNumber(lines, 5, "3  "));
  // A value as a line holds it: a shorter one is padded with blanks.
  EXPECT_EQ(FindSubNumber(lines, 5, "2")->number, 5);
}

// The lines that bookings write, read back as the report's check reads a job log: each sub
// number with the seconds booked to it, to the field's last hour.
TEST(JobLogRecords, BookedLinesReadBackAsTheirTotals) {
  // Elapsed times booked one after another to one sub number, and the seconds they must add up to.
  struct Case {
    const char* sub;
    std::vector<const char*> elapsed;  // the first makes the line, the others are added
    int64_t seconds;
  };
  // The last row adds up to 45030 + 45030 + 86399 = 176459 seconds, past two days, which shows
  // that the hours do not wrap at 24.
  const Case cases[] = {
      {"2  ", {"00:00:00"}, 0},
      {"ABC", {"23:59:59"}, 86399},
      {" 2 ", {"00:59:59", "00:00:01"}, 3600},
      {"\x81-a", {"12:30:30", "12:30:30", "23:59:59"}, 176459},
  };
  std::string log = HeaderRecords();
  for (const Case& c : cases) {
    std::string line = NewJobLogLine(WithSub(c.sub), c.elapsed[0]);
    for (size_t i = 1; i < c.elapsed.size(); ++i) line = AddElapsed(line, c.elapsed[i]);
    log += line;
  }
  // 32767:59:59 is the most that a line can hold, so it must still be both written and totalled.
  log += AddElapsed(TotalsLine("9  ", "32767:00:00"), "00:59:59");
  std::vector<std::pair<std::string, int64_t>> expected;
  for (const Case& c : cases) expected.emplace_back(c.sub, c.seconds);
  expected.emplace_back("9  ", int64_t{32767} * 3600 + 59 * 60 + 59);
  EXPECT_EQ(JobLogTotals(log), expected);
}

// Bookings through the file layer, on drive F.
class JobLogFile : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    host = Host("f/123.LOG");
  }
  // Books by the DOS path, then returns the whole file read by its host path, so that the tests
  // also see changes outside the booked line.
  std::string Book(const SessionRecord& session, const char* elapsed) {
    BookIntoJobLog("F:\\123.LOG", session, elapsed);
    return ReadHostFile(host);
  }
  std::string host;
};

const std::string kLine2 = Record("House extension, Main Street       123  .2     00000:45:10");

TEST_F(JobLogFile, FirstBookingWritesTheHeader) {
  EXPECT_EQ(Book(kHouse, "00:45:10"), kHeader + kLine2);
}

TEST_F(JobLogFile, SecondBookingAddsToTheLineAndRewritesTheBanner) {
  std::string oldBanner = Record("\xFE an older banner \xFE");
  // Only the banner, the first 80 bytes, is an older one. The rest of the header and the line are
  // current, so the expected result differs in the banner and in the sum, 45:10 + 20:00 = 1:05:10.
  WriteHostFile(host, oldBanner + kHeader.substr(80) + kLine2);
  EXPECT_EQ(Book(kHouse, "00:20:00"),
            kHeader + Record("House extension, Main Street       123  .2     00001:05:10"));
}

TEST_F(JobLogFile, NewSubNumberIsAppended) {
  WriteHostFile(host, kHeader + kLine2);
  SessionRecord other = kHouse;
  other.jobDescription = "Garage";
  other.subNumber = "10 ";
  EXPECT_EQ(
      Book(other, "01:02:03"),
      kHeader + kLine2 + Record("Garage                             123  .10    00001:02:03"));
  // The first booking appended the line, and this one must find it again: 1:02:03 and 57 seconds
  // make 1:03:00, with no third line.
  EXPECT_EQ(
      Book(other, "00:00:57"),
      kHeader + kLine2 + Record("Garage                             123  .10    00001:03:00"));
}

TEST_F(JobLogFile, SearchStartsAfterTheHeader) {
  // A blank sub number would match the banner and the rules; "Sub" would match the heading.
  for (const char* sub : {"   ", "Sub", "\xC4\xC4\xC4"}) {
    std::filesystem::remove(host);
    // The first booking makes the log and its line, the second must add to that line. Five
    // records, 400 bytes, and 20 minutes in the line show that no header record was taken for it.
    Book(WithSub(sub), "00:10:00");
    std::string log = Book(WithSub(sub), "00:10:00");
    ASSERT_EQ(log.size(), 400u) << sub;
    EXPECT_EQ(log.substr(0, 320), kHeader) << sub;
    EXPECT_EQ(log.substr(320 + 41, 3), sub);
    EXPECT_EQ(log.substr(320 + 47, 11), "00000:20:00") << sub;
  }
}

TEST_F(JobLogFile, ShortHeaderIsCompleted) {
  // Two of the four header records are there. The others have to be written before the line, which
  // would otherwise stand where the header belongs.
  WriteHostFile(host, kHeader.substr(0, 160));
  EXPECT_EQ(Book(kHouse, "00:45:10"), kHeader + kLine2);
}

TEST_F(JobLogFile, FullLineFailsAndLeavesTheFile) {
  // 32767:30:00 and half an hour would make 32768 hours, one more than the field may hold.
  std::string full = kHeader + Record("House                              123  .2     32767:30:00");
  WriteHostFile(host, full);
  EXPECT_THROW(Book(kHouse, "00:30:00"), RunError);
  EXPECT_EQ(ReadHostFile(host), full);
}

// Books in a child whose files may not grow past limit bytes, as on a disk that fills up at
// that point; true when the booking failed with "disk full".
bool FailsOnAFullDisk(const SessionRecord& session, rlim_t limit) {
  // The size limit holds for a whole process and its hard part cannot simply be raised again, so
  // it is set in a child.
  pid_t pid = fork();
  if (pid == 0) {
    // Going past the limit raises SIGXFSZ, which would end the process. Ignored, it lets the write
    // fail with an error that the booking can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit size{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(3);
    try {
      BookIntoJobLog("F:\\123.LOG", session, "00:45:10");
    } catch (const RunError& error) {
      // Only "disk full" ends with 0. Another RunError gives 2, a booking that went through 1, and
      // a limit that could not be set 3. _exit leaves out the exit handlers and buffered output
      // copied from the test process.
      _exit(error.code == kErrDiskFull ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status, and counts as the wrong kind of failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(JobLogFile, AFailedWriteLeavesTheLogAsItWas) {
  const std::string oldBanner = Record("\xFE an older banner \xFE");
  const std::string kLine7 = Record("House extension, Main Street       123  .7     00000:45:10");
  // The limits cut the writing at different points: 100 is inside the second record of a new log,
  // 300 inside the fourth header record, 448 inside the line appended at 400, and 400 leaves no
  // byte for it. No log holds sub number 7, so a line has to be appended each time.
  const struct {
    const char* what;
    std::optional<std::string> log;  // nullopt: no log yet
    rlim_t limit;
    std::string afterNextBooking;
  } cases[] = {
      {"new log", std::nullopt, 100, kHeader + kLine7},
      {"empty log", "", 0, kHeader + kLine7},
      {"short header", kHeader.substr(0, 160), 300, kHeader + kLine7},
      {"appended line", oldBanner + kHeader.substr(80) + kLine2, 448, kHeader + kLine2 + kLine7},
      {"no room at all", oldBanner + kHeader.substr(80) + kLine2, 400, kHeader + kLine2 + kLine7},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(host);
    if (c.log) WriteHostFile(host, *c.log);
    EXPECT_TRUE(FailsOnAFullDisk(WithSub("7  "), c.limit)) << c.what;
    // A log that did not exist before must not be left behind half written.
    EXPECT_EQ(HostFileExists(host), c.log.has_value()) << c.what;
    if (c.log) {
      // The old banner lies below the limit, so rewriting it could succeed where the append fails.
      // Finding it unchanged shows that a failed booking does not keep a new banner either.
      EXPECT_EQ(ReadHostFile(host), *c.log) << c.what;
    }
    // Once there is room again, the next booking finds a sound log.
    EXPECT_EQ(Book(WithSub("7  "), "00:45:10"), c.afterNextBooking) << c.what;
  }
}

TEST_F(JobLogFile, ManyLinesAcrossReadChunks) {
  std::string log = kHeader;
  // Sub numbers 000 to 999 come twice, first with no time and then with one hour, so each has two
  // lines to choose from.
  for (int i = 0; i < 2000; ++i) {
    std::string sub = std::to_string(i % 1000);
    sub.insert(0, 3 - sub.size(), '0');
    log += Record(std::string("Line                               123  .") + sub +
                  (i < 1000 ? "   00000:00:00" : "   00001:00:00"));
  }
  WriteHostFile(host, log);
  std::string booked = Book(WithSub("999"), "00:01:00");
  // The first line with the sub number, at index 999, gets the minute. Its twin at index 1999
  // keeps its hour, and the unchanged size shows that nothing was appended.
  EXPECT_EQ(booked.substr(320 + 999 * 80 + 47, 11), "00000:01:00");
  EXPECT_EQ(booked.substr(320 + 1999 * 80 + 47, 11), "00001:00:00");
  EXPECT_EQ(booked.size(), log.size());
}

}  // namespace
