#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "files/saved_modes.h"
#include "tests/session/session_site.h"
#include "tmux_session.h"

namespace {

using Records = std::vector<std::string>;

const std::string kBatch =
    "@echo off\r\n"
    "c:\\acad\\acad.exe house c:\\tmp\\loadacad.scr\r\n"
    "C:\\TARVELIN\\KORVASH.EXE /stop\r\n";

class SessionRunner : public ::testing::Test {
 protected:
  // The records of the programs after the launcher's own.
  Records ProgramRecords() const {
    Records records = site.Records();
    EXPECT_FALSE(records.empty());
    if (records.empty()) return records;
    EXPECT_TRUE(records.front().starts_with("tarvelin|"));
    return Records(records.begin() + 1, records.end());
  }
  std::string Job() const { return std::filesystem::canonical(site.Host("c/jobs/j1")).string(); }

  SessionSite site;
};

TEST_F(SessionRunner, RunsTheBatchFileTheLauncherWroteInTheChosenDirectory) {
  site.LauncherWrites(kBatch);
  WriteHostFile(site.Host("c/tarvelin/korvash.status"), "3");
  RunnerResult result = site.Run();
  EXPECT_EQ(ProgramRecords(), (Records{"acad.exe|" + Job() + "|house c:\\tmp\\loadacad.scr",
                                       "korvash|" + Job() + "|/stop"}));
  EXPECT_EQ(result.status, 3) << "the status of the last program";
  EXPECT_EQ(result.errors, "");
}

TEST_F(SessionRunner, AnOldBatchFileNeverRuns) {
  struct Case {
    const char* what;
    bool planted;
    bool written;
    const char* launcherStatus;
    int status;
  };
  const Case cases[] = {
      {"Esc on the job screen", true, false, "0", 0},
      {"nothing was ever written", false, false, "0", 0},
      {"the launcher failed after writing", true, true, "1", 1},
  };
  for (const Case& c : cases) {
    SessionSite fresh;
    if (c.planted) WriteHostFile(fresh.Host("c/tmp/loadacad.bat"), kBatch);
    if (c.written) fresh.LauncherWrites(kBatch);
    fresh.Set(std::string("FAKE_STATUS=") + c.launcherStatus);
    RunnerResult result = fresh.Run();
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(fresh.Records().size(), 1u) << c.what << ": only the launcher ran";
  }
}

TEST_F(SessionRunner, ABatchFileOfAnotherUserNeverRuns) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  site.LauncherWrites(kBatch);
  site.Set("FAKE_OWNER=12345");
  RunnerResult result = site.Run();
  EXPECT_EQ(site.Records().size(), 1u) << "only the launcher ran";
  for (const char* said :
       {"loadacad.bat refused: it belongs to user 12345", "mode 0644", "it is not run"}) {
    EXPECT_NE(result.errors.find(said), std::string::npos) << result.errors;
  }
}

TEST_F(SessionRunner, ABatchFileRewrittenInPlaceRuns) {
  WriteHostFile(site.Host("c/tmp/loadacad.bat"), "@echo off\r\nold\r\n");
  site.LauncherWrites(kBatch);
  site.Run();
  EXPECT_EQ(ProgramRecords().size(), 2u);
}

TEST_F(SessionRunner, ARefusedLineStopsTheRunnerBeforeAnythingRuns) {
  site.LauncherWrites("@echo off\r\nc:\\acad\\acad.exe house\r\nC:\\TARVELIN\\KORVASH.EXE > x\r\n");
  RunnerResult result = site.Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(ProgramRecords().empty());
  EXPECT_NE(result.errors.find("line 3 of C:\\tmp\\loadacad.bat"), std::string::npos)
      << result.errors;
  EXPECT_NE(result.errors.find("(C:\\TARVELIN\\KORVASH.EXE > x) holds redirection"),
            std::string::npos)
      << result.errors;
}

TEST_F(SessionRunner, ProgramsFoundAsDosFindsThem) {
  site.AddRecorder("bin/shroom");
  site.AddRecorder("c/jobs/j1/tool");
  site.AddRecorder("bin/tool", "tool-along-path");
  site.AddRecorder("bin/plotter");
  std::filesystem::create_directories(site.Host("c/Plot tools"));
  site.AddRecorder("c/Plot tools/plot-it");
  site.LauncherWrites(
      "@echo off\r\n"
      "shroom -q C:\\ACAD\\ACAD.EXE house\r\n"  // a bare name along PATH
      "TOOL.COM a\r\n"     // along PATH, never the one planted in the job directory
      "plotter.exe b\r\n"  // the extension dropped along PATH too
      "c:\\acad\\missing.exe x\r\n"
      "C:\\ACAD\\ACAD.EXE\r\n"           // names matched ignoring case
      "c:\\plot~67t\\plot-it.exe p\r\n"  // a directory by its alias
      "C:\\TARVELIN\\KORVASH.EXE /stop\r\n");
  RunnerResult result = site.Run();
  EXPECT_EQ(ProgramRecords(), (Records{"shroom|" + Job() + "|-q C:\\ACAD\\ACAD.EXE house",
                                       "tool-along-path|" + Job() + "|a", "plotter|" + Job() + "|b",
                                       "acad.exe|" + Job() + "|", "plot-it|" + Job() + "|p",
                                       "korvash|" + Job() + "|/stop"}));
  EXPECT_EQ(result.errors, "Bad command or file name: c:\\acad\\missing.exe\n");
  EXPECT_EQ(result.status, 0);
}

TEST_F(SessionRunner, AMissingLastProgramIsAFailure) {
  site.LauncherWrites("@echo off\r\nc:\\acad\\acad.exe\r\nC:\\TARVELIN\\NONE.EXE /stop\r\n");
  RunnerResult result = site.Run();
  EXPECT_EQ(result.status, 127);
  EXPECT_EQ(result.errors, "Bad command or file name: C:\\TARVELIN\\NONE.EXE\n");
}

const std::string kBatchWithMiddleLine =
    "@echo off\r\n"
    "c:\\acad\\acad.exe house c:\\tmp\\loadacad.scr\r\n"
    "c:\\acad\\between\r\n"
    "C:\\TARVELIN\\KORVASH.EXE /stop\r\n";

TEST_F(SessionRunner, EndSignalsStillBookTheSession) {
  struct Case {
    const char* what;
    const char* hold;
    int signal;
    bool toGroup;
    Records ran;
  };
  const Case cases[] = {
      // Ctrl-C reaches every process of the terminal's group: it ends a line after the CAD
      // line, never the runner.
      {"Ctrl-C in a later line", "between", SIGINT, true, {"acad.exe", "between", "korvash"}},
      {"SIGQUIT in a later line", "between", SIGQUIT, true, {"acad.exe", "between", "korvash"}},
      // The runner passes SIGTERM or SIGHUP on, and then runs only the logger's line.
      {"SIGTERM to the runner", "acad.exe", SIGTERM, false, {"acad.exe", "korvash"}},
      {"SIGHUP to the runner", "acad.exe", SIGHUP, false, {"acad.exe", "korvash"}},
      // The logger's own line is never cut short.
      {"SIGTERM while the logger books",
       "korvash",
       SIGTERM,
       false,
       {"acad.exe", "between", "korvash"}},
  };
  for (const Case& c : cases) {
    SessionSite fresh;
    fresh.AddRecorder("c/acad/between");
    fresh.LauncherWrites(kBatchWithMiddleLine);
    fresh.Set(std::string("HOLD=") + c.hold);
    fresh.Set("HOLD_SECONDS=" + std::string(c.hold == std::string("korvash") ? "1" : "30"));
    RunnerResult result = fresh.Run(std::string(c.hold) + "|", c.signal, c.toGroup);
    Records ran;
    for (const std::string& record : fresh.Records())
      ran.push_back(record.substr(0, record.find('|')));
    ran.erase(ran.begin());
    EXPECT_EQ(ran, c.ran) << c.what;
    EXPECT_EQ(result.status, 0) << c.what << ": the logger's status";
  }
}

// Through the adapter, a GUI CAD program ignores the SIGHUP that the runner passes on, as when
// its terminal window is closed: it goes on to its own end, and the logger's line waits for it.
TEST_F(SessionRunner, SighupToTheRunnerLeavesTheAdaptersProgramRunning) {
  std::filesystem::copy_file(TARVELIN_CAD_OPEN, site.Host("c/acad/acad.exe"),
                             std::filesystem::copy_options::overwrite_existing);
  WriteHostFile(site.Host("c/acad/tarvelin-cad-open.cfg"), site.Host("bin/gui-cad") + " %f %s\n");
  WriteHostFile(site.Host("bin/gui-cad"),
                "#!/bin/sh\n"
                "echo 'gui-cad|started' >> \"$RECORD\"\n"
                "sleep 1\n"
                "echo 'gui-cad|ended' >> \"$RECORD\"\n");
  chmod(site.Host("bin/gui-cad").c_str(), 0755);
  WriteHostFile(site.Host("c/jobs/j1/HOUSE.DWG"), "drawing");
  WriteHostFile(site.Host("c/tmp/loadacad.scr"), "2 house\r\n");
  chmod(site.Host("c/tmp/loadacad.scr").c_str(), 0600);
  site.LauncherWrites(kBatch);
  RunnerResult result = site.Run("gui-cad|started", SIGHUP);
  EXPECT_EQ(ProgramRecords(),
            (Records{"gui-cad|started", "gui-cad|ended", "korvash|" + Job() + "|/stop"}))
      << result.errors;
  EXPECT_EQ(result.status, 0);
}

// What the CAD line and the lines after it are given: the CAD line runs with SIGINT and SIGQUIT
// ignored, the others with the runner's own dispositions; the lines after it learn how it ended.
TEST_F(SessionRunner, TheCadLineIgnoresInterruptsAndTheLinesAfterItLearnHowItEnded) {
  // Notes whether SIGINT (bit 2) and SIGQUIT (bit 3) are ignored, and TARVELIN_CAD_END.
  const std::string kNoting =
      "#!/bin/sh\n"
      "ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)\n"
      "printf '%s|%s|%s\\n' \"$(basename \"$0\")\" $((0x$ignored & 6)) "
      "\"${TARVELIN_CAD_END-unset}\" >> \"$RECORD\"\n";
  struct Case {
    const char* what;
    const char* cadEnds;  // the end of the CAD program's script
    const char* cadEnd;
  };
  const Case cases[] = {
      {"a normal end", "exit 0\n", ""},
      {"a status", "exit 3\n", "status 3"},
      {"a crash", "kill -SEGV $$\n", "signal 11"},
      {"a crash as a shell reports it", "exit 139\n", "signal 11"},
  };
  for (const Case& c : cases) {
    SessionSite fresh;
    for (const char* program : {"c/acad/acad.exe", "c/acad/between", "c/tarvelin/korvash"}) {
      std::string path = fresh.Host(program);
      WriteHostFile(path, kNoting + (program == std::string("c/acad/acad.exe") ? c.cadEnds : ""));
      chmod(path.c_str(), 0755);
    }
    fresh.LauncherWrites(kBatchWithMiddleLine);
    fresh.Set("TARVELIN_CAD_END=signal 9");  // the caller's, which no line may take for its own
    RunnerResult result = fresh.Run();
    Records records = fresh.Records();
    ASSERT_EQ(records.size(), 4u) << c.what;
    EXPECT_EQ(records[1], "acad.exe|6|unset") << c.what;
    EXPECT_EQ(records[2], "between|0|" + std::string(c.cadEnd)) << c.what;
    EXPECT_EQ(records[3], "korvash|0|" + std::string(c.cadEnd)) << c.what;
    EXPECT_EQ(result.status, 0) << c.what;
  }
}

TEST_F(SessionRunner, CtrlCWhileTheCadProgramRunsDoesNotEndIt) {
  // It notes its start, waits, and notes that it lived on to its own end.
  WriteHostFile(site.Host("c/acad/acad.exe"),
                "#!/bin/sh\n"
                "echo 'acad.exe|started' >> \"$RECORD\"\n"
                "sleep 1\n"
                "echo 'acad.exe|ended' >> \"$RECORD\"\n");
  chmod(site.Host("c/acad/acad.exe").c_str(), 0755);
  site.LauncherWrites(kBatch);
  RunnerResult result = site.Run("acad.exe|started", SIGINT, true);
  EXPECT_EQ(ProgramRecords(),
            (Records{"acad.exe|started", "acad.exe|ended", "korvash|" + Job() + "|/stop"}));
  EXPECT_EQ(result.status, 0);
}

// On a terminal: a CAD program that made its own process group the terminal's foreground is
// followed by the logger in the foreground again.
TEST_F(SessionRunner, TheTerminalIsTheRunnersAgainAfterTheCadProgram) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  std::filesystem::copy_file(TERMINAL_GRABBER, site.Host("c/acad/acad.exe"),
                             std::filesystem::copy_options::overwrite_existing);
  // The logger notes its process group and the terminal's foreground group.
  WriteHostFile(site.Host("c/tarvelin/korvash"),
                "#!/bin/sh\n"
                "set -- $(cat /proc/$$/stat)\n"
                "echo \"korvash|$5|$8\" >> \"$RECORD\"\n");
  chmod(site.Host("c/tarvelin/korvash").c_str(), 0755);
  site.LauncherWrites(kBatch);
  TmuxSession::Options options;
  options.environment = site.Environment();
  TmuxSession session({site.Host("c/tarvelin/tarvelin-session")}, options);
  ASSERT_EQ(session.WaitForExit(), 0);
  Records records = ProgramRecords();
  ASSERT_EQ(records.size(), 1u);
  std::string groups = records[0].substr(records[0].find('|') + 1);
  EXPECT_EQ(groups.substr(0, groups.find('|')), groups.substr(groups.find('|') + 1))
      << "the logger's group is the foreground: " << records[0];
}

TEST_F(SessionRunner, CtrlCBetweenTheCadProgramAndTheLoggerStillBooks) {
  // The CAD program ends while Ctrl-C after Ctrl-C goes on reaching the runner.
  WriteHostFile(
      site.Host("c/acad/acad.exe"),
      "#!/bin/sh\n"
      "printf 'acad.exe|%s|\\n' \"$(pwd -P)\" >> \"$RECORD\"\n"
      "runner=$PPID\n"
      "(i=0; while [ $i -lt 3000 ] && kill -INT $runner 2>/dev/null; do i=$((i+1)); done) &\n"
      "exit 0\n");
  chmod(site.Host("c/acad/acad.exe").c_str(), 0755);
  site.LauncherWrites(kBatch);
  RunnerResult result = site.Run();
  EXPECT_EQ(ProgramRecords(), (Records{"acad.exe|" + Job() + "|", "korvash|" + Job() + "|/stop"}));
  EXPECT_EQ(result.status, 0);
}

TEST_F(SessionRunner, AddsAPrivateTDriveAndAStateFileOfItsOwn) {
  site.SetConfig("temp=t:\\\r\n");
  site.Set("FAKE_TEMP_HOST=" + site.Host("state/tarvelin/temp"));
  site.LauncherWrites(kBatch);
  site.Run();
  struct stat st;
  ASSERT_EQ(lstat(site.Host("state/tarvelin/temp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(ProgramRecords().size(), 2u);

  Records records = site.Records();
  std::string launcher = records.front();
  std::string stateFile = launcher.substr(9, launcher.find('|', 9) - 9);
  EXPECT_TRUE(stateFile.starts_with(site.Host("tmp/"))) << launcher;
  EXPECT_FALSE(HostFileExists(stateFile)) << "removed at the end";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(stateFile).parent_path()))
      << "its private directory too";
  EXPECT_TRUE(launcher.ends_with(";T=" + std::filesystem::canonical(site.Host("state")).string() +
                                 "/tarvelin/temp"))
      << launcher;
}

TEST_F(SessionRunner, AnUnusableTDirectoryIsNotMappedAndTheSessionGoesOn) {
  struct Case {
    const char* what;
    void (*plant)(const SessionSite& site);
  };
  const Case cases[] = {
      {"a file in the way",
       [](const SessionSite& s) { WriteHostFile(s.Host("state/tarvelin"), "x"); }},
      {"a link planted in its place",
       [](const SessionSite& s) {
         std::filesystem::create_directories(s.Host("state/tarvelin"));
         std::filesystem::create_directory_symlink(s.Host("c/tmp"), s.Host("state/tarvelin/temp"));
       }},
  };
  for (const Case& c : cases) {
    SessionSite fresh;
    c.plant(fresh);
    fresh.LauncherWrites(kBatch);
    RunnerResult result = fresh.Run();
    EXPECT_NE(result.errors.find("tarvelin-session: no T: drive of this user's own: "),
              std::string::npos)
        << c.what << result.errors;
    EXPECT_EQ(fresh.Records().front().find(";T="), std::string::npos) << c.what;
    EXPECT_EQ(fresh.Records().size(), 3u) << c.what << ": the session ran";
  }
}

TEST_F(SessionRunner, KeepsTheCallersTDriveAndStateFile) {
  site.Set("TARVELIN_DRIVES=C=" + site.Host("c") + ";T=" + site.Host("c/tmp"));
  site.Set("TARVELIN_DOS_STATE=" + site.Host("my-state"));
  site.SetConfig("temp=t:\\\r\n");
  site.LauncherWrites(kBatch);
  site.Run();
  EXPECT_FALSE(std::filesystem::exists(site.Host("state/tarvelin")));
  EXPECT_EQ(site.Records().front(), "tarvelin|" + site.Host("my-state") + "|C=" + site.Host("c") +
                                        ";T=" + site.Host("c/tmp"));
  EXPECT_TRUE(HostFileExists(site.Host("my-state")));
  EXPECT_EQ(ProgramRecords().size(), 2u);
}

}  // namespace

// What an earlier session could not book is booked before the launcher starts, to the time that
// session ended, so that the user chooses the next job with nothing waiting.
TEST(SessionRunnerPending, BooksWhatWaitsBeforeTheLauncher) {
  SessionSite site;
  site.SetConfig("temp=c:\\tmp\r\nlog=c:\\logs\r\n");
  std::filesystem::create_directories(site.Host("c/logs"));
  WriteHostFile(site.Host("c/tmp/P0000001.PND"),
                "\xFE Tarvelin\r\n-\r\nUser Name=Ann\r\nJob Description=House\r\nJob#=123  \r\n"
                "Sub#=2  \r\nFile Selected=house.dwg\r\nStarting Time=09:15:00\r\n"
                "Ending=stop 2026-03-04 11:40:30\r\n");
  site.Run();
  std::string log = ReadHostFile(site.Host("c/logs/123.LOG"));
  ASSERT_EQ(log.size(), 5u * 80);
  EXPECT_EQ(log.substr(4 * 80 + 35, 23), "123  .2     00002:25:30");
  EXPECT_FALSE(HostFileExists(site.Host("c/tmp/P0000001.PND")));
  EXPECT_FALSE(site.Records().empty());  // and the launcher ran
}

namespace {

void WriteScript(const SessionSite& site, const std::string& relative, const std::string& text) {
  WriteHostFile(site.Host(relative), text);
  chmod(site.Host(relative).c_str(), 0755);
}

bool Recorded(const SessionSite& site, const std::string& record) {
  for (const std::string& line : site.Records()) {
    if (line == record) return true;
  }
  return false;
}

// Keys typed ahead while the launcher runs reach the CAD program; keys typed while the CAD
// program runs are not echoed and reach neither the logger nor the shell after the session.
TEST(SessionRunnerTerminal, KeysTypedBlindGoNowhere) {
  SessionSite site;
  site.LauncherWrites(kBatch);
  // A launcher that waits for the test's word before it hands over, as a user takes time.
  WriteScript(site, "c/tarvelin/tarvelin",
              "#!/bin/sh\n"
              "echo 'tarvelin|waits' >> \"$RECORD\"\n"
              "i=0; while [ ! -f \"$RECORD.go\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); "
              "done\n"
              "cat \"$FAKE_BATCH\" > \"$FAKE_TEMP_HOST/loadacad.bat\"\n"
              "printf 'current=C\\nC=\\\\JOBS\\\\J1\\n' > \"$TARVELIN_DOS_STATE\"\n");
  // The CAD line reads what was typed ahead, notes whether echo is on, and ends on the test's
  // word without reading what was typed since.
  WriteScript(site, "c/acad/acad.exe",
              "#!/bin/bash\n"
              "read -t 10 -r ahead\n"
              "echo \"acad.exe|$ahead|$(stty -a | grep -o -- '-\\?echo ' | head -1)\" >> "
              "\"$RECORD\"\n"
              "i=0; while [ ! -f \"$RECORD.typed\" ] && [ $i -lt 600 ]; do sleep 0.05; "
              "i=$((i+1)); done\n");
  WriteScript(site, "c/tarvelin/korvash",
              "#!/bin/bash\nread -t 1 -r line\necho \"korvash|$line\" >> \"$RECORD\"\n");
  TmuxSession::Options options;
  options.environment = site.Environment();
  options.shell = "bash";
  TmuxSession session({"bash", "-c",
                       site.Host("c/tarvelin/tarvelin-session") +
                           "; read -t 1 -r line; echo \"shell|$line\" >> \"$RECORD\""},
                      options);
  ASSERT_TRUE(session.WaitFor([&] { return Recorded(site, "tarvelin|waits"); }));
  session.SendText("AHEAD");
  session.SendKeys({"Enter"});
  WriteHostFile(site.Host("record.go"), "");
  ASSERT_TRUE(session.WaitFor([&] { return site.Records().size() >= 2; })) << site.Records().size();
  session.SendText("echo LEAKED");
  session.SendKeys({"Enter"});
  session.SendText("secret");
  WriteHostFile(site.Host("record.typed"), "");
  ASSERT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(site.Records(),
            (Records{"tarvelin|waits", "acad.exe|AHEAD|-echo ", "korvash|", "shell|"}));
  for (const std::string& line : session.Lines()) {
    EXPECT_EQ(line.find("LEAKED"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
  EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

// A runner killed while the CAD line ran with echo off left the modes it found: the next runner
// puts them back before the launcher starts.
TEST(SessionRunnerTerminal, AKilledRunnersModesArePutBackFirst) {
  SessionSite site;
  site.SetConfig("temp=c:\\tmp\r\nlog=c:\\logs\r\n");
  std::filesystem::create_directories(site.Host("c/logs"));
  int pty = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(pty, 0);
  ASSERT_EQ(grantpt(pty), 0);
  ASSERT_EQ(unlockpt(pty), 0);
  int side = open(ptsname(pty), O_RDWR | O_NOCTTY);
  termios sane{};
  ASSERT_EQ(tcgetattr(side, &sane), 0);  // a fresh terminal's modes, echo on
  close(side);
  close(pty);
  WriteHostFile(site.Host("c/tmp/TARVELIN.TTY"), FormSavedModes(sane));
  ASSERT_EQ(chmod(site.Host("c/tmp/TARVELIN.TTY").c_str(), 0600), 0);
  WriteScript(site, "c/tarvelin/tarvelin",
              "#!/bin/sh\necho \"tarvelin|$(stty -a | grep -o -- '-\\?echo ' | head -1)\" >> "
              "\"$RECORD\"\n");
  TmuxSession::Options options;
  options.environment = site.Environment();
  TmuxSession session({"sh", "-c", "stty -echo; " + site.Host("c/tarvelin/tarvelin-session")},
                      options);
  ASSERT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(site.Records(), (Records{"tarvelin|echo "}));
  EXPECT_FALSE(HostFileExists(site.Host("c/tmp/TARVELIN.TTY")));
}

// A runner killed with SIGKILL while the CAD program runs never gets to the logger: the next
// session moves the record it left into the pending store and books it, to the last time the
// heartbeat saw it alive, at most a minute before the kill.
TEST(SessionRunnerHeartbeat, AKilledRunnersSessionIsBookedByTheNextOne) {
  SessionSite site;
  site.SetConfig("temp=c:\\tmp\r\nlog=c:\\logs\r\n");
  std::filesystem::create_directories(site.Host("c/logs"));
  std::time_t started = std::time(nullptr) - 600;
  std::tm local{};
  localtime_r(&started, &local);
  char start[16];
  std::strftime(start, sizeof start, "%H:%M:%S", &local);
  WriteHostFile(site.Host("record-to-write"),
                std::string("banner\r\nrule\r\nUser Name=Ann\r\nJob Description=House\r\n"
                            "Job#=123  \r\nSub#=2  \r\nFile Selected=house.dwg\r\nStarting Time=") +
                    start + "\r\n");
  // The launcher writes the session record as it hands over.
  WriteScript(site, "c/tarvelin/tarvelin",
              "#!/bin/sh\n"
              "echo 'tarvelin|ran' >> \"$RECORD\"\n"
              "[ -n \"$FAKE_BATCH\" ] || exit 0\n"
              "cat \"$FAKE_BATCH\" > \"$FAKE_TEMP_HOST/loadacad.bat\"\n"
              "(umask 077; cat \"$RECORD-to-write\" > \"$FAKE_TEMP_HOST/TARVELIN.TMP\")\n"
              "printf 'current=C\\nC=\\\\JOBS\\\\J1\\n' > \"$TARVELIN_DOS_STATE\"\n");
  // The CAD program runs once the heartbeat is there.
  WriteScript(site, "c/acad/acad.exe",
              "#!/bin/sh\n"
              "i=0; while [ ! -f \"$FAKE_TEMP_HOST/TARVELIN.HBT\" ] && [ $i -lt 600 ]; do "
              "sleep 0.05; i=$((i+1)); done\n"
              "echo 'acad.exe|running' >> \"$RECORD\"\n"
              "exec sleep 3\n");
  site.LauncherWrites(kBatch);
  RunnerResult killed = site.Run("acad.exe|running", SIGKILL);
  std::time_t killedAt = std::time(nullptr);
  EXPECT_EQ(killed.status, 128 + SIGKILL);
  EXPECT_TRUE(HostFileExists(site.Host("c/tmp/TARVELIN.TMP")));

  // The next session: the launcher hands nothing over.
  site.LauncherWrites("");
  site.Set("FAKE_BATCH=");
  RunnerResult next = site.Run();
  EXPECT_EQ(next.status, 0) << next.errors;
  std::string log = ReadHostFile(site.Host("c/logs/123.LOG"));
  ASSERT_EQ(log.size(), 5u * 80) << log;
  std::string time = log.substr(4 * 80 + 47, 11);
  int booked = std::stoi(time.substr(0, 5)) * 3600 + std::stoi(time.substr(6, 2)) * 60 +
               std::stoi(time.substr(9, 2));
  int untilKill = static_cast<int>(killedAt - started);
  EXPECT_LE(booked, untilKill) << time;
  EXPECT_GE(booked, untilKill - 60) << time;
  EXPECT_FALSE(HostFileExists(site.Host("c/tmp/TARVELIN.TMP")));
  for (const std::string& name : HostDirectoryNames(site.Host("c/tmp"))) {
    EXPECT_FALSE(name.ends_with(".PND")) << name << " still waits";
  }
}

}  // namespace
