/*
 * Compares the time in job logs with the time in a journal, per job and sub number. The test
 * writes two logs and parses a journal that agrees with them in some places only, then checks the
 * differences found and the table printed from them.
 */
#include "report/report_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/logger/log_records.h"
#include "tests/report/journal_fixture.h"
#include "tests/support/temp_site.h"

namespace {

// Job and sub number must come padded, to 5 and 3 characters: that puts the sub number at offset
// 41 and the time at 47 of the record.
std::string LogLine(std::string_view job, std::string_view sub, std::string_view time) {
  std::string line = "House" + std::string(30, ' ') + std::string(job) + "." + std::string(sub) +
                     "   " + std::string(time);
  return Record(line);
}

class ReportCheckSite : public TempSite {};

TEST_F(ReportCheckSite, DifferencesPerJobAndSubNumberAsStored) {
  std::string dir = Host("f/check");
  std::filesystem::create_directories(dir);
  // "2  " and " 2 " are separate sub numbers: leading blanks count, while the journal's unpadded
  // "2" still matches "2  ".
  WriteHostFile(dir + "/123.LOG", kHeader + LogLine("123  ", "2  ", "00002:30:00") +
                                      LogLine("123  ", " 2 ", "00001:00:00") +
                                      LogLine("123  ", "3  ", "00000:10:00"));
  WriteHostFile(dir + "/45.LOG", kHeader + LogLine("45   ", "1  ", "00000:30:00"));
  JournalContents journal = ParseJournal(
      JournalFixtureLine("2026-03-02T09:00", 150, "Ann", "123", "2") +      // agrees
          JournalFixtureLine("2026-03-02T13:00", 50, "Ann", "123", " 2") +  // 10 minutes short
          JournalFixtureLine("2026-03-03T08:00", 30, "Ann", "45", "1") +    // agrees
          JournalFixtureLine("2026-03-03T09:00", 20, "Ann", "77", "1"),     // no log
      "J");
  std::vector<CheckDifference> differences = CheckJobLogs(journal.sessions, "F:\\CHECK\\", "");
  ASSERT_EQ(differences.size(), 3u);
  EXPECT_EQ(differences[0].job, "123");
  EXPECT_EQ(differences[0].sub, " 2 ");
  // 50 minutes in the journal are 3000 s against 3600 s in the log, so the table shows -0:10:00:
  // journal minus log.
  EXPECT_EQ(differences[0].journalSeconds, 3000);
  EXPECT_EQ(differences[0].logSeconds, 3600);
  EXPECT_EQ(differences[1].sub, "3  ");  // booked before the journal
  EXPECT_EQ(differences[2].job, "77");
  EXPECT_EQ(FormatCheck(differences),
            "Job       Sub    Journal     Job log  Difference\n"
            "123       \" 2 \"    0:50:00     1:00:00    -0:10:00\n"
            "123       \"3  \"    0:00:00     0:10:00    -0:10:00\n"
            "77        \"1  \"    0:20:00     0:00:00     0:20:00\n");
  // Limited to job 45, where both hold 30 minutes, nothing differs.
  EXPECT_TRUE(CheckJobLogs(journal.sessions, "F:\\CHECK\\", "45").empty());
  EXPECT_EQ(FormatCheck({}), "The journal agrees with the job logs.\n");
}

}  // namespace
