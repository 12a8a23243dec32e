// The real korvash, run as a process on a temporary drive under a faked clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/banner.h"
#include "tests/logger/korvash_site.h"
#include "tests/logger/log_records.h"
#include "util/cp437.h"

namespace {

// The whole screen that a booking prints, as UTF-8. The time argument fills the last column and
// may also be a message that stands in for a time.
std::string Summary(const std::string& time, const std::string& now = "11:40:30",
                    const std::string& logName = "123.LOG") {
  // Widths are set in CP437, one byte to a column. Converting first would break them, because the
  // line character takes three bytes in UTF-8.
  std::string rule(78, '\xC4');
  std::string heading = "User Name             Job#  Sub#  Time";
  heading.resize(78, ' ');
  std::string lines[] = {
      "",   logName + " updated at " + now + " as follows:      Thank you for using Tarvelin",
      rule, heading,
      rule, "John Q Smith III      123  .2     " + time,
      rule, std::string(ProductBanner),
      ""};
  std::string output;
  for (const std::string& line : lines) output += Cp437ToUtf8(line) + "\n";
  return output;
}

// One job line of the log. Hours have five digits here, against two on the screen, and sub must be
// three characters wide to keep the time in its column.
std::string Line(const std::string& time, const std::string& sub = "2  ") {
  return Record("House extension, Main Street       123  ." + sub + "   " + time);
}

// From 09:15:00 to the default clock of 11:40:30 is 02:25:30, which must appear on the screen and
// in a newly made log that opens with the header.
TEST(Korvash, StopBooksTheSessionAndDeletesTheRecord) {
  KorvashSite site;
  site.Session("09:15:00");
  RunResult run = site.Run({"/stop"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, Summary("02:25:30"));
  EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00002:25:30"));
  EXPECT_FALSE(HostFileExists(site.SessionFile()));
}

TEST(Korvash, CommandWordsAnywhereInAnyCase) {
  struct Case {
    std::vector<std::string> args;
    bool books;
    bool keepsRecord;
  };
  // A word counts when it contains the command, with or without the slash, so "/nonstop" stops.
  // Stop beside lunch deletes the record; lunch beside restart books but leaves the starting time
  // alone, which the byte comparison below checks.
  const Case cases[] = {
      {{"STOP"}, true, false},
      {{"/nonstop"}, true, false},
      {{"lunch", "/stop"}, true, false},
      {{"/LUNCH"}, true, true},
      {{"lunch", "restart"}, true, true},
      {{"/go"}, false, true},
      {{}, false, true},
      {{""}, false, true},
  };
  for (const Case& c : cases) {
    // Each case needs a new site, since a log or a record left by the case before would decide the
    // checks on what exists.
    KorvashSite site;
    site.Session("11:20:30");
    std::string record = ReadHostFile(site.SessionFile());
    RunResult run = site.Run(c.args);
    std::string words = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(run.status, 0) << words << run.errors;
    EXPECT_EQ(HostFileExists(site.JobLog()), c.books) << words;
    // The session began at 11:20:30, so each booking shows 20 minutes. A run that books nothing
    // must print nothing either.
    EXPECT_EQ(run.output, c.books ? Summary("00:20:00") : "") << words;
    EXPECT_EQ(HostFileExists(site.SessionFile()), c.keepsRecord) << words;
    if (c.keepsRecord) {
      EXPECT_EQ(ReadHostFile(site.SessionFile()), record) << words;
    }
  }
}

TEST(Korvash, BookingsAddUpAndAppend) {
  KorvashSite site;
  // The log starts with a foreign banner in place of the header's first 80 bytes, and the expected
  // file has the usual header again. So booking renews the banner as well as the line: 00:45:10
  // plus 00:20:00 gives 01:05:10.
  WriteHostFile(site.JobLog(), Record("old banner") + kHeader.substr(80) + Line("00000:45:10"));
  site.Session("11:20:30");
  EXPECT_EQ(site.Run({"/stop"}).status, 0);
  EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00001:05:10"));

  // A different sub number gets a line of its own at the end, and the first line must stay
  // untouched.
  site.Session("11:39:45", "7  ");
  EXPECT_EQ(site.Run({"/stop"}).status, 0);
  EXPECT_EQ(ReadHostFile(site.JobLog()),
            kHeader + Line("00001:05:10") + Line("00000:00:45", "7  "));
}

TEST(Korvash, LunchKeepsTheRecordAndRestartMovesTheStart) {
  KorvashSite site;
  site.Session("09:15:00");
  std::string record = ReadHostFile(site.SessionFile());
  RunResult lunch = site.Run({"/lunch"});
  EXPECT_EQ(lunch.status, 0);
  EXPECT_EQ(lunch.output, Summary("02:25:30"));
  EXPECT_EQ(ReadHostFile(site.SessionFile()), record);
  // A second lunch without a restart books the whole time again.
  EXPECT_EQ(site.Run({"/lunch"}).status, 0);
  // Both lunches count from 09:15:00, because lunch does not move the start: twice 02:25:30 is
  // 04:51:00.
  EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00004:51:00"));

  RunResult restart = site.Run({"/restart"}, "2026-03-04 12:30:00");
  EXPECT_EQ(restart.status, 0);
  EXPECT_EQ(restart.output, "");
  std::string restarted = ReadHostFile(site.SessionFile());
  ASSERT_EQ(restarted.size(), record.size());
  // The last ten bytes are "hh:mm:ss" and the line end. Everything before them must survive a
  // restart byte for byte, blanks and rule included.
  EXPECT_EQ(restarted.substr(0, record.size() - 10), record.substr(0, record.size() - 10));
  EXPECT_EQ(restarted.substr(record.size() - 10), "12:30:00\r\n");

  RunResult stop = site.Run({"/stop"}, "2026-03-04 17:05:15");
  // The screen shows this session alone, 12:30:00 to 17:05:15 or 04:35:15, while the log holds the
  // sum with both lunches: 04:51:00 plus 04:35:15 is 09:26:15.
  EXPECT_EQ(stop.output, Summary("04:35:15", "17:05:15"));
  EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00009:26:15"));
  EXPECT_FALSE(HostFileExists(site.SessionFile()));
}

// The record holds a time of day without a date, so an end earlier than the start is taken as the
// next day: ten minutes before midnight and ten after make 00:20:00.
TEST(Korvash, AcrossMidnight) {
  KorvashSite site;
  site.Session("23:50:00");
  RunResult run = site.Run({"/stop"}, "2026-03-05 00:10:00");
  EXPECT_EQ(run.output, Summary("00:20:00", "00:10:00"));
  EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00000:20:00"));
}

TEST(Korvash, MinimumTime) {
  struct Case {
    const char* start;
    const char* minTime;
    bool books;
    const char* shown;
  };
  // The limit itself is enough: 11:30:31 gives 00:09:59 and is dropped, 11:30:30 gives 00:10:00
  // and is booked. Whole hours count too, or 01:05:00 would fail against 10. Zero and negative
  // limits let even an empty session through, and 75 acts as 59, as its message shows.
  const Case cases[] = {
      {"11:30:31", "10", false, "Less than 10 minute(s) - time not logged."},
      {"11:30:30", "10", true, "00:10:00"},
      {"10:35:30", "10", true, "01:05:00"},
      {"11:35:31", "5", false, "Less than 5 minute(s) - time not logged."},
      {"11:40:30", "0", true, "00:00:00"},
      {"11:40:30", "-3", true, "00:00:00"},
      {"11:00:00", "75", false, "Less than 59 minute(s) - time not logged."},
  };
  for (const Case& c : cases) {
    KorvashSite site;
    site.Config(std::string("temp=c:\\temp\r\nlog=f:\\logs\r\nmintime=") + c.minTime + "\r\n");
    site.Session(c.start);
    RunResult run = site.Run({"/stop"});
    EXPECT_EQ(run.status, 0) << c.start;
    EXPECT_EQ(run.output, Summary(c.shown)) << c.start;
    EXPECT_EQ(HostFileExists(site.JobLog()), c.books) << c.start;
    // A session below the limit is finished all the same: its record goes although nothing was
    // logged.
    EXPECT_FALSE(HostFileExists(site.SessionFile())) << c.start;
  }
}

// A record that no run could book stays where it is, and the message says why.
TEST(Korvash, CouldNotLogOutKeepsTheRecord) {
  struct Case {
    const char* what;
    std::string record;  // empty: no session record
    const char* reason;
  };
  // The 60 bytes of the short record end within the rule, before any field. Trailing blanks,
  // harmless after the job number, make a starting time invalid.
  const Case cases[] = {
      {"no record", "", "c:\\temp\\TARVELIN.TMP: file not found"},
      {"short record", SessionBytes("09:15:00").substr(0, 60), "Error  62"},
      {"starting time no time of day", SessionBytes("9:15"), "Error  13"},
      {"starting time out of range", SessionBytes("25:00:00"), "Error  13"},
      {"starting time with blanks", SessionBytes("09:15:00  "), "Error  13"},
  };
  for (const Case& c : cases) {
    KorvashSite site;
    if (!c.record.empty()) WriteHostFile(site.SessionFile(), c.record);
    RunResult run = site.Run({"/stop"});
    EXPECT_EQ(run.status, 1) << c.what;
    // The failure is reported on standard output, so the comparison covers the complete screen:
    // the message, then one line with the reason.
    EXPECT_EQ(run.output, "Could not Log-out\n" + std::string(c.reason) + "\n") << c.what;
    EXPECT_FALSE(HostFileExists(site.JobLog())) << c.what;
    if (!c.record.empty()) {
      // An unusable record must come through unchanged, not merely still exist.
      EXPECT_EQ(ReadHostFile(site.SessionFile()), c.record) << c.what;
    }
  }
}

// A cause line as the exit screen shows it: one row, a longer line losing its start.
std::string ScreenRow(const std::string& line) {
  // A line of 80 characters fits as it is. One of 81 loses its first four and gains three dots,
  // which makes 80 again.
  return line.size() > 80 ? "..." + line.substr(line.size() - 77) : line;
}

// These failures end the run with a message, an optional cause line and a blank line, without the
// "Could not Log-out" heading that a failed stop shows for its record.
TEST(Korvash, FatalErrorScreen) {
  KorvashSite site;
  RunResult missing = site.Run({"/restart"});
  EXPECT_EQ(missing.status, 1);
  // The message, then the DOS path, the host path and the cause.
  EXPECT_EQ(missing.output, "file not found: c:\\temp\\TARVELIN.TMP\n" +
                                ScreenRow("c:\\temp\\TARVELIN.TMP (" +
                                          site.Host("c/temp/TARVELIN.TMP") + "): no such file") +
                                "\n\n");

  // Two short lines are too few for a session record. Restart must give up before it writes, so
  // the file is compared afterwards.
  WriteHostFile(site.SessionFile(), "a=1\r\nb=2\r\n");
  RunResult shortRecord = site.Run({"/restart"});
  EXPECT_EQ(shortRecord.status, 1);
  EXPECT_EQ(shortRecord.output, "Error  62\n\n");
  EXPECT_EQ(ReadHostFile(site.SessionFile()), "a=1\r\nb=2\r\n");

  // The temporary directory is created in one step: a missing parent ends the run.
  site.Config("temp=c:\\no\\such\r\nlog=f:\\logs\r\n");
  // No session was set up here: the missing directory has to end the run before the record is
  // looked for.
  RunResult noTemp = site.Run({"/stop"});
  EXPECT_EQ(noTemp.status, 1);
  EXPECT_EQ(noTemp.output,
            "path not found: c:\\no\\such\n" +
                ScreenRow("c:\\no\\such (" + site.Host("c/no/such") + "): no such file") + "\n\n");
  // A drive that the map lacks, as t:\ outside a session without a home to make it in.
  site.Config("temp=q:\\\r\nlog=f:\\logs\r\n");
  RunResult noDrive = site.Run({"/stop"});
  // The cause names the map, whose end stays when the row cuts the line's start.
  std::string mapped = "Q:\\: not mapped: Q: is not in TARVELIN_DRIVES (";
  // The first line is exactly 20 characters with its line end. An assertion is needed, as the
  // substr below would throw on a shorter output.
  ASSERT_TRUE(noDrive.output.starts_with("path not found: Q:\\\n")) << noDrive.output;
  // Drops those 20 characters in front and the two line ends behind, 22 in all, which leaves the
  // bare cause line.
  std::string cause = noDrive.output.substr(20, noDrive.output.size() - 22);
  EXPECT_LE(cause.size(), 80u) << cause;
  // A cause shorter than the row was not cut and must show its beginning; one that fills the row
  // is expected to open with the dots. The length of the temporary path decides which applies.
  EXPECT_TRUE(cause.starts_with(cause.size() < 80 ? mapped : "...")) << cause;
  // The site maps C and F alone, so a T: in the message is the one that the run made in its state
  // home and added to the map.
  EXPECT_NE(noDrive.output.find(";T="), std::string::npos) << noDrive.output;
  EXPECT_TRUE(noDrive.output.ends_with(")\n\n")) << noDrive.output;
}

TEST(Korvash, ConfigurationMessages) {
  struct Case {
    const char* lines;  // null: no tarvelin.cfg
    std::vector<std::string> args;
    const char* message;
    const char* missing;  // the host file or directory that the cause line names
  };
  // A null in missing means that no cause line follows, as for a setting that is absent from a
  // file that was found.
  const Case cases[] = {
      {nullptr, {"/stop"}, "Cannot find C:\\TARVELIN\\tarvelin.cfg", "c/tarvelin/tarvelin.cfg"},
      {"temp=c:\\temp\r\n",
       {"/stop"},
       "Cannot find log= setting within C:\\TARVELIN\\tarvelin.cfg",
       nullptr},
      {"log=f:\\none\r\n", {"/stop"}, "Cannot find subdirectory f:\\none", "f/none"},
      // Read before the command words are looked at.
      {"log=f:\\none\r\n", {"/go"}, "Cannot find subdirectory f:\\none", "f/none"},
      {"log=f:\\none\r\n", {}, "Cannot find subdirectory f:\\none", "f/none"},
  };
  for (const Case& c : cases) {
    KorvashSite site;
    if (c.lines) {
      site.Config(c.lines);
    } else {
      // The site's constructor has already written a configuration, so the case without one has to
      // delete it.
      std::filesystem::remove(site.Host("c/tarvelin/tarvelin.cfg"));
    }
    RunResult run = site.Run(c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    // A file or directory not found is followed by its host path and the cause.
    std::string message = c.message;
    // The path is whatever follows the last blank, so a message with a missing file must end in a
    // path without blanks. "Cannot find subdirectory f:\none" gives "f:\none", which the cause
    // line repeats before the host path.
    std::string dosPath = message.substr(message.rfind(' ') + 1);
    std::string cause =
        c.missing ? dosPath + " (" + site.Host(c.missing) + "): no such file" : std::string();
    if (!cause.empty()) cause = ScreenRow(cause) + "\n";
    EXPECT_EQ(run.output, message + "\n" + cause) << run.errors;
  }
}

// The directory is made before the command words matter, so even a silent run with no arguments
// leaves it behind. Its parent, the root of C:, exists, which sets this apart from a path with a
// missing parent.
TEST(Korvash, MissingTempDirectoryIsCreatedEvenForNoWord) {
  KorvashSite site;
  site.Config("temp=c:\\work\r\nlog=f:\\logs\r\n");
  RunResult run = site.Run({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(std::filesystem::is_directory(site.Host("c/work")));
}

TEST(Korvash, ProgramOnNoDrive) {
  KorvashSite site;
  // C: is mapped to the temp directory alone, so the program's own directory lies on no drive. The
  // message must name that directory and the variable to correct.
  RunResult run = site.RunWithDrives({"/stop"}, "C=" + site.Host("c/temp"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(site.Host("c/tarvelin")), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("TARVELIN_DRIVES"), std::string::npos) << run.output;
}

TEST(Korvash, HowTheCadProgramEndedIsNotedAfterTheSummary) {
  struct Case {
    const char* cadEnd;
    const char* note;
  };
  // Only the exact form of a word and a plain number yields a note. A leading zero, a missing
  // number or trailing text suppresses it, and none of that text may reach the screen.
  const Case cases[] = {
      {"", ""},
      {"signal 11",
       "The CAD program was ended by signal 11 (SIGSEGV): unsaved work may be lost.\n"},
      {"status 3", "The CAD program ended with status 3.\n"},
      // Anything else in the variable is no note of the runner's.
      {"signal 011", ""},
      {"killed", ""},
      {"status 3; rm -rf /", ""},
  };
  for (const Case& c : cases) {
    KorvashSite site;
    site.Session("09:15:00");
    std::vector<std::string> env = RunEnvironment(site.Drives());
    // Run builds its environment itself, so a further variable has to be appended to a copy and
    // passed to RunProcess directly.
    env.push_back(std::string("TARVELIN_CAD_END=") + c.cadEnd);
    RunResult run =
        RunProcess(FakedClockCommand(site.Host("c/tarvelin/korvash"), {"/stop"}, kClock), env);
    EXPECT_EQ(run.status, 0) << c.cadEnd << run.errors;
    // The note only adds a line after the summary; exit status and booking stay those of an
    // ordinary stop.
    EXPECT_EQ(run.output, Summary("02:25:30") + c.note) << c.cadEnd;
    EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00002:25:30")) << "booked all the same";
  }
}

}  // namespace

// Run by hand on a site whose temp is t:\ and whose drive map has none, korvash takes the
// user's own T: as a session would, so restart and stop work there too.
TEST(Korvash, ByHandTakesTheUsersOwnTempDrive) {
  KorvashSite site;
  site.Config("temp=t:\\\r\nlog=f:\\logs\r\n");
  // This must match the state home that RunEnvironment derives from the first drive, the directory
  // "state" beside "c".
  std::string own = site.Host("state/tarvelin/temp");
  std::filesystem::create_directories(own);
  // Session would write to C:\TEMP, which this configuration does not use, so the record is put on
  // the T: directory by hand.
  WriteHostFile(own + "/TARVELIN.TMP", SessionBytes("09:15:00"));
  RunResult restart = site.Run({"/restart"}, "2026-03-04 10:00:00");
  EXPECT_EQ(restart.status, 0) << restart.output;
  RunResult stop = site.Run({"/stop"});
  EXPECT_EQ(stop.status, 0) << stop.output;
  // From 10:00:00 to 11:40:30 is 01:40:30. Had the restart missed this record, the log would show
  // 02:25:30 from the first start.
  EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00001:40:30"));
  EXPECT_FALSE(HostFileExists(own + "/TARVELIN.TMP"));
}
