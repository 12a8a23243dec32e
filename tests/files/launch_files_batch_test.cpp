/*
 * Feeds whole batch files as byte strings to ParseBatchFile and checks the BatchFile it returns. A
 * file is either accepted, with refusedLine 0 and its commands in order, or refused, with the
 * number and text of the line at fault, a reason and no commands. The tests start from the
 * launcher's own file, go on to line ends and "%%", then to lines that need a command interpreter,
 * and end with program names that merely resemble internal commands.
 */
#include "files/launch_files_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// "@echo off" yields no command but still counts as a line, so the two commands carry the numbers
// 2 and 3.
TEST(ParseBatchFile, TheLauncherBatchFile) {
  BatchFile batch = ParseBatchFile(
      "@echo off\r\n"
      "shroom -q c:\\acad\\acad.exe house c:\\tmp\\loadacad.scr\r\n"
      "C:\\TARVELIN\\KORVASH.EXE /stop\r\n");
  EXPECT_EQ(batch.refusedLine, 0);
  ASSERT_EQ(batch.commands.size(), 2u);
  EXPECT_EQ(batch.commands[0].lineNumber, 2);
  EXPECT_EQ(batch.commands[0].words,
            (Words{"shroom", "-q", "c:\\acad\\acad.exe", "house", "c:\\tmp\\loadacad.scr"}));
  EXPECT_EQ(batch.commands[1].lineNumber, 3);
  // The stored line has lost its "\r\n"; its words are split from the same text.
  EXPECT_EQ(batch.commands[1].line, "C:\\TARVELIN\\KORVASH.EXE /stop");
  EXPECT_EQ(batch.commands[1].words, (Words{"C:\\TARVELIN\\KORVASH.EXE", "/stop"}));
}

TEST(ParseBatchFile, LineEndsBlanksAndTheEndOfFileMark) {
  struct Case {
    std::string bytes;
    std::vector<Words> commands;
  };
  // A line may end in "\n" or "\r\n", and the last one may have no end. The end mark's literal is
  // split before "echo" because "\x1A" would otherwise take the "e" and "c" as further hex digits.
  const Case cases[] = {
      {"", {}},
      {"@ECHO  OFF\n\n   \r\n", {}},
      {"acad\tx  y \nkorvash /stop", {{"acad", "x", "y"}, {"korvash", "/stop"}}},
      {"  acad x\r\n\x1A"
       "echo hidden after the end mark\r\n",
       {{"acad", "x"}}},
      // A word keeps its "=" and quotes: they mean nothing to a program line.
      {"acad a=b \"c\"\r\n", {{"acad", "a=b", "\"c\""}}},
      // "%%" is one "%", as the launcher writes a name that holds one.
      {"acad a%%b c:\\50%%\\x.scr %%%%\r\n", {{"acad", "a%b", "c:\\50%\\x.scr", "%%"}}},
  };
  for (const Case& c : cases) {
    BatchFile batch = ParseBatchFile(c.bytes);
    EXPECT_EQ(batch.refusedLine, 0) << c.bytes;
    std::vector<Words> commands;
    for (const BatchCommand& command : batch.commands) commands.push_back(command.words);
    EXPECT_EQ(commands, c.commands) << c.bytes;
  }
}

TEST(ParseBatchFile, RefusesWhatNeedsACommandInterpreter) {
  struct Case {
    std::string line;
    std::string reason;
  };
  // In "a%%%b" the first two signs pair up and the third is left over, so the line is refused like
  // "50%".
  const Case cases[] = {
      {"acad house > out.txt", "redirection"},
      {"acad < keys.txt", "redirection"},
      {"acad | more", "a pipe"},
      {"acad %1", "a % variable"},
      {"%COMSPEC% /c acad", "a % variable"},
      {"acad a%%%b", "a % variable"},
      {"acad 50%", "a % variable"},
      {":start", "a label"},
      {"@acad house", "an @ line other than @echo off"},
      {"echo off", "the internal command ECHO"},
      {"echo.", "the internal command ECHO"},
      {"cd \\jobs", "the internal command CD"},
      {"cd\\jobs", "the internal command CD"},
      {"Set x=1", "the internal command SET"},
      {"if exist x.dwg acad x", "the internal command IF"},
      {"goto end", "the internal command GOTO"},
      {"call other.bat", "the internal command CALL"},
      {"rem a note", "the internal command REM"},
      {"d:", "a change of drive"},
      {"acad \x07", "a control character"},
  };
  for (const Case& c : cases) {
    // The tested line comes third, between two good commands, so an empty list shows that the
    // already accepted "acad house" is dropped too.
    BatchFile batch = ParseBatchFile("@echo off\r\nacad house\r\n" + c.line + "\r\nkorvash\r\n");
    EXPECT_EQ(batch.refusedLine, 3) << c.line;
    EXPECT_EQ(batch.refusedText, c.line);
    EXPECT_EQ(batch.reason, c.reason) << c.line;
    EXPECT_TRUE(batch.commands.empty()) << "nothing of a refused file runs: " << c.line;
  }
}

// The last name holds "c:" and "cd", yet is neither a change of drive nor CD.
TEST(ParseBatchFile, ProgramsNamedLikeInternalCommandsOnlyInPart) {
  // Only the name itself, up to a delimiter, makes an internal command.
  BatchFile batch = ParseBatchFile("cdrom\r\nsetup.exe\r\ndirt x\r\nc:\\tools\\cd.exe\r\n");
  EXPECT_EQ(batch.refusedLine, 0) << batch.reason;
  EXPECT_EQ(batch.commands.size(), 4u);
}

}  // namespace
