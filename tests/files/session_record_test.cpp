/*
 * Checks a session record's text from both ends: the bytes formed from a session's fields, and the
 * fields taken back out of such bytes. A record is eight lines ending in CR LF, two of heading and
 * then six of key=value, and the reader goes by a line's position. The functions that work on
 * strings are tried first; the last two tests use real files on a scratch site and compare them
 * with what the string functions give. Blanks that pad a field are part of its value throughout.
 */
#include "files/session_record.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/banner.h"
#include "tests/support/failure_code.h"
#include "tests/support/temp_site.h"
#include "util/run_error.h"

namespace {

const SessionStart kStart = {
    "John Q Smith III    ", "House extension, Main Street     ", "123  ", "2  ", "house", ".dwg"};

// Puts the two heading lines before the given text, which must bring the other six for the record
// to be complete. The tests also pass fewer on purpose.
std::string EightLines(const std::string& line3to8) {
  return std::string(ProductBanner) + "\r\n" + std::string(80, '\xC4') + "\r\n" + line3to8;
}

const std::string kRecord = EightLines(
    "User Name=John Q Smith III    \r\n"
    "Job Description=House extension, Main Street     \r\n"
    "Job#=123  \r\n"
    "Sub#=2  \r\n"
    "File Selected=house.dwg\r\n"
    "Starting Time=09:15:00\r\n");

TEST(SessionRecord, FormedAsTheLauncherWritesIt) {
  EXPECT_EQ(FormSessionRecord(kStart, "09:15:00"), kRecord);
  SessionStart noDrawing = kStart;
  noDrawing.fileName = noDrawing.extension = "";
  // The line stays, with an empty value, when no drawing is chosen. Leaving it out would move the
  // starting time up to the seventh line, and the reader goes by position.
  EXPECT_NE(FormSessionRecord(noDrawing, "09:15:00").find("\r\nFile Selected=\r\n"),
            std::string::npos);
}

TEST(SessionRecord, ReadByPosition) {
  SessionRecord record = ParseSessionRecord(kRecord);
  EXPECT_EQ(record.userName, "John Q Smith III    ");
  EXPECT_EQ(record.jobDescription, "House extension, Main Street     ");
  EXPECT_EQ(record.jobNumber, "123  ");
  EXPECT_EQ(record.subNumber, "2  ");
  EXPECT_EQ(record.fileSelected, "house.dwg");
  EXPECT_EQ(record.startingTime, "09:15:00");

  // Keys are not looked at; a value with "=" comes back whole; no "=" gives an empty value;
  // lines after the eighth are ignored.
  record =
      ParseSessionRecord(EightLines("Sub#=A=B \r\nno equals here\r\nx=\r\nUser Name=9  "
                                    "\r\nFile=a.dwg\r\nT=23:50:00\r\nmore\r\n"));
  EXPECT_EQ(record.userName, "A=B ");
  EXPECT_EQ(record.jobDescription, "");
  EXPECT_EQ(record.jobNumber, "");
  EXPECT_EQ(record.subNumber, "9  ");
  EXPECT_EQ(record.startingTime, "23:50:00");
}

// What the launcher forms, the logger reads back field for field, and again after a restart.
TEST(SessionRecord, ReadBackAsFormed) {
  // The cases cover fields of blanks only, blanks on both sides of a value, bytes above 7Fh and
  // values that hold "=" themselves, where a split at the last "=" would lose text.
  const SessionStart cases[] = {
      kStart,
      {std::string(20, ' '), std::string(33, ' '), "     ", "   ", "", ""},
      {"J\x94rg M\x81ller       ", "Caf\xE9 = tea, 1\xAB floor         ", "  7  ", " a ", "plan 2",
       ".dxf"},
      {"Ann                 ", "A=B=C" + std::string(28, ' '), "12345", "999", "x", ".scr"},
  };
  for (const SessionStart& start : cases) {
    std::string bytes = FormSessionRecord(start, "23:59:59");
    // Each record is read as formed and once more after a restart, so the same checks show that
    // the restart leaves the other five fields alone.
    const std::pair<std::string, const char*> reads[] = {
        {bytes, "23:59:59"}, {RestartSessionRecord(bytes, "00:00:00"), "00:00:00"}};
    for (const auto& [read, time] : reads) {
      SessionRecord record = ParseSessionRecord(read);
      EXPECT_EQ(record.userName, start.userName);
      EXPECT_EQ(record.jobDescription, start.jobDescription);
      EXPECT_EQ(record.jobNumber, start.jobNumber);
      EXPECT_EQ(record.subNumber, start.subNumber);
      EXPECT_EQ(record.fileSelected, start.fileName + start.extension);
      EXPECT_EQ(record.startingTime, time);
    }
  }
}

TEST(SessionRecord, FewerThanEightLinesIsReadingPastTheEnd) {
  // The second text has seven lines, the two of heading and five more; the third is only ten bytes
  // long.
  for (const std::string& bytes :
       {std::string(), EightLines("a=1\r\nb=2\r\nc=3\r\nd=4\r\ne=5\r\n"),
        EightLines("a=1\r\nb=2\r\nc=3\r\nd=4\r\ne=5\r\n\r\n").substr(0, 10)}) {
    EXPECT_EQ(FailureCode([&] { ParseSessionRecord(bytes); }), kErrInputPastEnd) << bytes;
  }
  // An eighth line without a line end is still a line.
  EXPECT_EQ(ParseSessionRecord(kRecord.substr(0, kRecord.size() - 2)).startingTime, "09:15:00");
}

TEST(SessionRecord, RestartChangesOnlyTheStartingTime) {
  std::string restarted = RestartSessionRecord(kRecord + "left over\r\n", "13:05:59");
  // Equal sizes show that the text after the eighth line is dropped, not carried over.
  ASSERT_EQ(restarted.size(), kRecord.size());
  // The last ten bytes are the eight of the time and its CR LF; everything before them must be
  // unchanged.
  EXPECT_EQ(restarted.substr(0, kRecord.size() - 10), kRecord.substr(0, kRecord.size() - 10));
  EXPECT_EQ(restarted.substr(kRecord.size() - 10), "13:05:59\r\n");
  EXPECT_THROW(RestartSessionRecord("a\r\nb\r\n", "13:05:59"), RunError);
}

using SessionRecordFile = TempSite;

TEST_F(SessionRecordFile, WrittenReadAndRestarted) {
  WriteSessionRecord("C:\\", kStart);
  std::string bytes = ReadHostFile(Host("c") + "/TARVELIN.TMP");
  SessionRecord record = ReadSessionRecord("C:\\TARVELIN.TMP");
  // The time comes from the clock and cannot be known beforehand, so the expected bytes are formed
  // with the time just read back.
  EXPECT_EQ(bytes, FormSessionRecord(kStart, record.startingTime));
  EXPECT_EQ(record.jobNumber, "123  ");

  WriteHostFile(Host("c") + "/TARVELIN.TMP", kRecord + "left over\r\n");
  ResetStartTime("C:\\TARVELIN.TMP");
  std::string restarted = ReadHostFile(Host("c") + "/TARVELIN.TMP");
  ASSERT_EQ(restarted.size(), kRecord.size());
  // The new time is again the clock's, so only the bytes before it are compared.
  EXPECT_EQ(restarted.substr(0, kRecord.size() - 10), kRecord.substr(0, kRecord.size() - 10));
}

TEST_F(SessionRecordFile, MissingOrShortFile) {
  EXPECT_EQ(FailureCode([] { ReadSessionRecord("C:\\NONE.TMP"); }), kErrFileNotFound);
  EXPECT_EQ(FailureCode([] { ResetStartTime("C:\\NONE.TMP"); }), kErrFileNotFound);
  WriteHostFile(Host("c") + "/SHORT.TMP", "a\r\nb\r\n");
  EXPECT_EQ(FailureCode([] { ResetStartTime("C:\\SHORT.TMP"); }), kErrInputPastEnd);
  // The refusal comes before anything is written: the short file keeps its bytes.
  EXPECT_EQ(ReadHostFile(Host("c") + "/SHORT.TMP"), "a\r\nb\r\n");
}

}  // namespace
