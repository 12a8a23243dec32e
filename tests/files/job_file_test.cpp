// The job file's records and list lines: what the writers form, the readers read back.
#include "files/job_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_site.h"

namespace {

// A record is 66 bytes, and the count is the size divided by that, rounded to the nearest whole
// number with halves going to the even one. 33 bytes are 0.5 and give 0, 99 are 1.5 and give 2,
// 165 are 2.5 and give 2, while 166 already give 3.
TEST(JobRecordTest, CountRoundsHalvesToEven) {
  struct Case {
    int64_t bytes;
    int count;
  };
  for (Case c : {Case{0, 0},
                 {32, 0},
                 {33, 0},
                 {34, 1},
                 {66, 1},
                 {98, 1},
                 {99, 2},
                 {132, 2},
                 {165, 2},
                 {166, 3},
                 {231, 4},
                 {400 * 66, 400}}) {
    EXPECT_EQ(JobRecordCount(c.bytes), c.count) << c.bytes << " bytes";
  }
}

// The record's fields are 33, 5, 3 and 25 bytes wide, 66 in all. The list line puts a blank before
// the job number, a dot after it and a blank before the path, which makes 69.
TEST(JobRecordTest, FieldsSitAtTheirOffsetsInRecordAndLine) {
  JobRecord job{"House Smith", " 123", "2", "c:\\jobs\\a1"};
  std::string record = FormJobRecord(job);
  EXPECT_EQ(record,
            "House Smith" + std::string(22, ' ') + " 123 2  c:\\jobs\\a1" + std::string(15, ' '));
  ASSERT_EQ(record.size(), 66u);
  std::string line = JobListLine(ParseJobRecord(record));
  EXPECT_EQ(line, "House Smith" + std::string(22, ' ') + "  123 .2   c:\\jobs\\a1" +
                      std::string(15, ' '));
  ASSERT_EQ(line.size(), 69u);
  JobRecord back = JobFromListLine(line);
  EXPECT_EQ(FormJobRecord(back), record);
  // Fields read back have their full width: " 123" went in and " 123 " comes out. Compare records
  // formed again, not fields that were never padded.
  EXPECT_EQ(back.jobNumber, " 123 ");
  EXPECT_EQ(back.subNumber, "2  ");
}

TEST(JobRecordTest, ShortRecordReadsAsItsBytesAndBlanks) {
  // The record ends after 35 bytes, two into the job number. What is there is kept and the rest of
  // that field, and the fields after it, read as blanks.
  JobRecord job = ParseJobRecord("Cut short" + std::string(24, ' ') + "77");
  EXPECT_EQ(job.description, "Cut short" + std::string(24, ' '));
  EXPECT_EQ(job.jobNumber, "77   ");
  EXPECT_EQ(job.subNumber, "   ");
  EXPECT_EQ(job.jobPath, std::string(25, ' '));
}

// Records at the edges of their fields: full widths, blanks, code page 437 and the characters
// that the list line puts between the fields.
const JobRecord kEdgeRecords[] = {
    {std::string(33, ' '), "     ", "   ", std::string(25, ' ')},
    {"House extension, Main Street, nr.", "12345", "999", "f:\\jobs\\a very long paths"},
    {"Caf\x82 \x94ster \xC4\xC4 ." + std::string(18, ' '), " 12  ", " . ",
     "c:\\" + std::string(22, ' ')},
    {"a.b" + std::string(30, ' '), "1.2  ", "1 2", "c:\\jobs\\x y" + std::string(14, ' ')},
};

// The edge records are given at full width, so the fields can be compared without trimming.
TEST(JobRecordTest, RecordsAndListLinesReadBackAsWritten) {
  for (const JobRecord& job : kEdgeRecords) {
    std::string record = FormJobRecord(job);
    ASSERT_EQ(record.size(), 66u) << job.description;
    JobRecord read = ParseJobRecord(record);
    EXPECT_EQ(read.description, job.description);
    EXPECT_EQ(read.jobNumber, job.jobNumber) << job.description;
    EXPECT_EQ(read.subNumber, job.subNumber) << job.description;
    EXPECT_EQ(read.jobPath, job.jobPath) << job.description;
    std::string line = JobListLine(read);
    ASSERT_EQ(line.size(), 69u) << job.description;
    // Dots and blanks inside the fields, as in "1.2  " or " . ", would mislead a reader that
    // searched for separators. Only fixed offsets bring the same record back.
    EXPECT_EQ(FormJobRecord(JobFromListLine(line)), record) << job.description;
  }
}

using JobFileRoundTrip = TempSite;

TEST_F(JobFileRoundTrip, AppendedRecordsAreReadAndListedAsWritten) {
  MakeDir("c/jobs");
  const std::string jobDir = "C:\\JOBS\\";
  std::vector<std::string> records;
  for (const JobRecord& job : kEdgeRecords) {
    records.push_back(FormJobRecord(job));
    // The append returns the new record's number, counted from 1. The record is already in the
    // vector, so its size is that number.
    EXPECT_EQ(AppendJobRecord(jobDir, records.back()), static_cast<int16_t>(records.size()));
  }
  std::vector<std::string> list;
  int16_t count = 0;
  LoadJobList(jobDir, list, count);
  ASSERT_EQ(count, static_cast<int16_t>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    // Records and list entries are both numbered from 1, so the vector's index is one less.
    int16_t number = static_cast<int16_t>(i + 1);
    EXPECT_EQ(ReadJobRecord(jobDir, number), records[i]);
    EXPECT_EQ(list[number], JobListLine(kEdgeRecords[i]));
  }
  // The file is the records back to back, with no header and nothing between them: four times 66
  // bytes.
  EXPECT_EQ(ReadHostFile(Host("c/jobs/tarvelin.job")),
            records[0] + records[1] + records[2] + records[3]);
}

}  // namespace
