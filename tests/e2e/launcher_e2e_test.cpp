// tarvelin on a real terminal (tmux) over a site on temporary drives: the title screen, the
// job list and its keys, the job dialog, the subdirectory question, the choice of a job on
// another drive, and the ends of the run.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/heartbeat.h"
#include "files/job_file.h"
#include "launcher_site.h"
#include "tests/support/temp_site.h"
#include "tests/support/test_users.h"
#include "util/dos/shared_file.h"
#include "util/strings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBlue = 4;

class LauncherE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  }

  // Started and showing the job list (or the add dialog on an empty job file).
  std::unique_ptr<TmuxSession> Start(std::string_view ready = "Job entry") {
    auto session = site.Start();
    EXPECT_TRUE(session->WaitForText(ready)) << Dump(*session);
    return session;
  }
  static std::string Status(TmuxSession& session) { return session.Text(7, 31, 22); }
  // Sends a key and waits until the status line shows what it should then.
  static void Key(TmuxSession& session, const std::string& key, const std::string& status) {
    session.SendKeys({key});
    EXPECT_TRUE(session.WaitFor([&] { return Status(session) == status; }))
        << key << " should give " << status << Dump(session);
  }
  static bool Blank(TmuxSession& session) {
    for (const std::string& line : session.Lines()) {
      if (line.find_first_not_of(' ') != std::string::npos) return false;
    }
    return true;
  }
  static std::string Dump(TmuxSession& session) {
    std::string text = "\n";
    for (const std::string& line : session.Lines()) text += line + "\n";
    return text;
  }

  LauncherSite site{TARVELIN_PROGRAM};
};

TEST_F(LauncherE2eTest, TitleLineAndEscEndsWithTheScreenWiped) {
  site.Jobs(3);
  auto session = Start();
  EXPECT_EQ(session->Text(1, 1, 20), "╔═╡ Tarvelin 1.80  -");
  EXPECT_EQ(session->Text(1, 78, 3), "╞═╗");
  EXPECT_EQ(session->Text(5, 33, 17), "╡ Job Selection ╞") << Dump(*session);
  EXPECT_EQ(session->Text(9, 6, 69), JobListLine(ParseJobRecord(SiteJobRecord(1))));
  session->SendKeys({"Escape"});
  EXPECT_EQ(session->WaitForExit(), 0);
  EXPECT_TRUE(Blank(*session)) << Dump(*session);
  TerminalCursor cursor = session->Cursor();
  EXPECT_EQ(cursor.row, 2);
  EXPECT_EQ(cursor.col, 1);
}

// Bookings of earlier sessions that wait in the pending store are told before a job is chosen.
TEST_F(LauncherE2eTest, WaitingBookingsAreToldOnTheTitleScreen) {
  site.Jobs(3);
  WriteHostFile(site.Host("c/temp/P0000001.PND"), "waits");
  WriteHostFile(site.Host("c/temp/P0000002.PCL"), "unconfirmed");
  auto session = Start();
  EXPECT_EQ(session->Text(25, 1, 75),
            "╚═╡ 2 bookings wait from an earlier session: korvash /pending lists them ╞═");
  EXPECT_EQ(session->Text(1, 1, 20), "╔═╡ Tarvelin 1.80  -");  // nothing scrolled
  session->SendKeys({"Escape"});
  EXPECT_EQ(session->WaitForExit(), 0);
}

// A session of this user's that runs elsewhere (its heartbeat's lock held): the launcher ends
// before its title screen with one line and touches nothing; once it has ended (the lock gone),
// the next launcher moves its record into the pending store and counts it on the title screen.
TEST_F(LauncherE2eTest, ASessionAliveElsewhereStopsTheLauncher) {
  site.Jobs(3);
  const std::string record =
      "banner\r\nrule\r\nUser Name=JOHN SMITH\r\nJob Description=House\r\nJob#=1    \r\n"
      "Sub#=1  \r\nFile Selected=house.dwg\r\nStarting Time=09:15:00\r\n";
  WriteHostFile(site.Host("c/temp/TARVELIN.TMP"), record);
  chmod(site.Host("c/temp/TARVELIN.TMP").c_str(), 0600);
  WriteHostFile(site.Host("c/temp/TARVELIN.HBT"),
                FormHeartbeat({"WS07", {1, 2, 3, 4}, "09:15:00", "2026-03-04", "11:02:40"}));
  chmod(site.Host("c/temp/TARVELIN.HBT").c_str(), 0600);
  int lock = open(site.Host("c/temp/TARVELIN.HBL").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_TRUE(dos::TryDenyAll(lock));
  auto session = site.Start();
  EXPECT_EQ(session->WaitForExit(), 1);
  EXPECT_TRUE(
      session->WaitForText("A session of yours is running at WS07 since 09:15 (last seen 11:02)."))
      << Dump(*session);
  EXPECT_EQ(ReadHostFile(site.Host("c/temp/TARVELIN.TMP")), record);
  close(lock);

  auto after = Start();
  EXPECT_EQ(after->Text(25, 1, 73),
            "╚═╡ 1 booking waits from an earlier session: korvash /pending lists it ╞═")
      << Dump(*after);
  EXPECT_FALSE(HostFileExists(site.Host("c/temp/TARVELIN.TMP")));
  after->SendKeys({"Escape"});
  EXPECT_EQ(after->WaitForExit(), 0);
}

TEST_F(LauncherE2eTest, EveryKeyOfTheListWith25Jobs) {
  site.Jobs(25);
  auto session = Start();
  EXPECT_EQ(Status(*session), "Job entry   1 of  25  ");
  Key(*session, "Down", "Job entry   2 of  25  ");
  // Alt with a hot letter is no Esc and no letter: the screen ignores it.
  session->SendKeys({"M-a", "M-e", "M-d", "M-A"});
  Key(*session, "Down", "Job entry   3 of  25  ");
  EXPECT_EQ(session->Text(20, 10, 12), "Add new job ") << Dump(*session);
  Key(*session, "Up", "Job entry   2 of  25  ");
  Key(*session, "Up", "Job entry   1 of  25  ");
  Key(*session, "PageDown", "Job entry  11 of  25  ");
  EXPECT_EQ(session->Text(9, 6, 6), "Job 11");
  Key(*session, "PageDown", "Job entry  16 of  25  ");
  EXPECT_EQ(session->Text(18, 6, 6), "Job 25");
  Key(*session, "PageUp", "Job entry   6 of  25  ");
  EXPECT_EQ(session->Text(9, 6, 6), "Job 6 ");
  Key(*session, "End", "Job entry  25 of  25  ");
  Key(*session, "Home", "Job entry   1 of  25  ");
  for (int i = 2; i <= 11; ++i) {
    Key(*session, "Down",
        "Job entry  " + std::string(i < 10 ? " " : "") + std::to_string(i) + " of  25  ");
  }
  // The last Down scrolled by one line; the bar (blue on light grey) stays on row 18.
  EXPECT_EQ(session->Text(9, 6, 6), "Job 2 ");
  TerminalCells cells = session->Cells();
  EXPECT_EQ(cells[17][5].bg, 7);
  EXPECT_EQ(cells[17][5].fg, kBlue);
  EXPECT_EQ(cells[16][5].bg, 0);
  EXPECT_EQ(cells[16][5].fg, 7);
  session->SendKeys({"Escape"});
  EXPECT_EQ(session->WaitForExit(), 0);
}

TEST_F(LauncherE2eTest, AddEditAndDeleteThroughTheDialog) {
  site.Jobs(2);
  auto session = Start();
  session->SendText("a");
  ASSERT_TRUE(session->WaitForText("Enter job description:")) << Dump(*session);
  session->SendText("Bridge\r");
  ASSERT_TRUE(session->WaitForText("Enter job number:"));
  session->SendText("77\r");
  ASSERT_TRUE(session->WaitForText("Enter sub number:"));
  session->SendText("3\r");
  ASSERT_TRUE(session->WaitForText("Enter job path:"));
  session->SendText("C:\\JOBS\\A1\r");
  ASSERT_TRUE(session->WaitFor([&] { return Status(*session) == "Job entry   3 of   3  "; }))
      << Dump(*session);
  EXPECT_EQ(ReadHostFile(site.JobFile()), SiteJobRecord(1) + SiteJobRecord(2) +
                                              FormJobRecord({"Bridge", "77", "3", "c:\\jobs\\a1"}));
  // Edit the new job's description, then delete job 1.
  session->SendText("e");
  ASSERT_TRUE(session->WaitForText("Enter job description:"));
  session->SendText("s\r\r\r\r");
  ASSERT_TRUE(session->WaitFor([&] { return session->Text(11, 6, 7) == "Bridges"; }))
      << Dump(*session);
  Key(*session, "Home", "Job entry   1 of   3  ");
  session->SendText("d");
  ASSERT_TRUE(session->WaitForText("Are you sure (Y/N) ?"));
  session->SendText("y");
  ASSERT_TRUE(session->WaitFor([&] { return Status(*session) == "Job entry   1 of   2  "; }))
      << Dump(*session);
  EXPECT_EQ(ReadHostFile(site.JobFile()),
            SiteJobRecord(2) + FormJobRecord({"Bridges", "77", "3", "c:\\jobs\\a1"}));
  EXPECT_EQ(session->Text(9, 6, 6), "Job 2 ");
  session->SendKeys({"Escape"});
  EXPECT_EQ(session->WaitForExit(), 0);
}

TEST_F(LauncherE2eTest, SubdirectoryQuestionWithNAndY) {
  site.Jobs(1);
  auto session = Start();
  session->SendText("aNew\r5\r\rc:\\jobs\\new\\b\r");
  ASSERT_TRUE(session->WaitForText("Subdirectory not found.  Create c:\\jobs\\new\\b ? (Y/N)"))
      << Dump(*session);
  session->SendText("n");
  ASSERT_TRUE(session->WaitForText("Enter job path:"));
  EXPECT_FALSE(fs::exists(site.Host("c/jobs/new")));
  session->SendText("c:\\jobs\\new\\b\r");
  ASSERT_TRUE(session->WaitForText("Subdirectory not found."));
  session->SendText("Y");
  ASSERT_TRUE(session->WaitFor([&] { return Status(*session) == "Job entry   2 of   2  "; }))
      << Dump(*session);
  EXPECT_TRUE(fs::is_directory(site.Host("c/jobs/new/b")));
  session->SendKeys({"Escape"});
  EXPECT_EQ(session->WaitForExit(), 0);
}

// On the usual 80x24 terminal: why the directory is not found stands on row 22 under the
// question, and why it could not be created under "Unable to create", cut at its start to
// columns 5-76.
TEST_F(LauncherE2eTest, TheCauseOfAMissingDirectoryStandsBelowTheWindow) {
  site.Jobs(1);
  TmuxSession::Options options;
  options.rows = 24;
  auto session = site.Start(options);
  ASSERT_TRUE(session->WaitForText("Job entry")) << Dump(*session);
  std::string drives;
  for (const std::string& entry : site.Environment()) {
    if (entry.starts_with("TARVELIN_DRIVES=")) drives = entry.substr(16);
  }
  std::string cause = "q:\\new: not mapped: Q: is not in TARVELIN_DRIVES (" + drives + ")";
  if (cause.size() > 72) cause = "..." + cause.substr(cause.size() - 69);
  cause.resize(72, ' ');
  session->SendText("aNew\r5\r\rq:\\new\r");
  ASSERT_TRUE(session->WaitForText("Subdirectory not found.  Create q:\\new ? (Y/N)"))
      << Dump(*session);
  EXPECT_TRUE(session->WaitFor([&] { return session->Text(22, 5, 72) == cause; }))
      << Dump(*session);
  session->SendText("y");
  ASSERT_TRUE(session->WaitForText("Unable to create q:\\new")) << Dump(*session);
  EXPECT_EQ(session->Text(23, 20, 24), "Unable to create q:\\new ");
  EXPECT_EQ(session->Text(22, 5, 72), cause) << Dump(*session);
  EXPECT_EQ(session->Text(24, 1, 3), "╚══");
  // The next path typed clears both lines.
  session->SendText("c:\\jobs\\a1\r");
  ASSERT_TRUE(session->WaitFor([&] { return Status(*session) == "Job entry   2 of   2  "; }))
      << Dump(*session);
  EXPECT_EQ(session->Text(22, 5, 72), std::string(72, ' '));
  EXPECT_EQ(session->Text(23, 20, 24), std::string(24, ' '));
  session->SendKeys({"Escape"});
  EXPECT_EQ(session->WaitForExit(), 0);
}

TEST_F(LauncherE2eTest, ChoosingAJobOnAnotherDriveLeavesItCurrentInTheStateFile) {
  WriteHostFile(site.JobFile(), SiteJobRecord(1) + FormJobRecord({"Far", "9", "1", "d:\\work"}));
  auto session = Start();
  session->SendKeys({"Down"});
  ASSERT_TRUE(session->WaitFor([&] { return Status(*session) == "Job entry   2 of   2  "; }));
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("File selection")) << Dump(*session);
  // Back from the drawing selection, the list is built again from the first entry.
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitFor([&] { return Status(*session) == "Job entry   1 of   2  "; }))
      << Dump(*session);
  EXPECT_EQ(ReadHostFile(site.StateFile()), "current=D\nC=\\\nD=\\WORK\n");
  session->SendKeys({"Escape"});
  EXPECT_EQ(session->WaitForExit(), 0);
}

TEST_F(LauncherE2eTest, RunTimeFailureShowsItsMessageOnRow1) {
  site.Jobs(2);
  auto session = Start();
  // The job file disappears; reading the record to edit fails.
  fs::remove(site.JobFile());
  session->SendText("e");
  EXPECT_EQ(session->WaitForExit(), 1);
  std::vector<std::string> lines = session->Lines();
  // The message names the file that was looked for.
  EXPECT_EQ(lines[0].substr(0, 37), "file not found: c:\\jobs\\tarvelin.job ");
  // In the terminal's own colours, not light grey on black.
  TerminalCells cells = session->Cells();
  EXPECT_EQ(cells[0][0].fg, -1);
  EXPECT_EQ(cells[0][0].bg, -1);
  // The line after it: the DOS path, the host path and the cause, cut at its start to the
  // row; the empty line and the cursor one row further down.
  std::string cause = "c:\\jobs\\tarvelin.job (" + site.JobFile() + "): no such file";
  if (cause.size() > 80) cause = "..." + cause.substr(cause.size() - 77);
  EXPECT_EQ(STRIP2(lines[1]), cause) << Dump(*session);
  for (size_t row = 2; row < lines.size(); ++row)
    EXPECT_EQ(lines[row].find_first_not_of(' '), std::string::npos) << "row " << row + 1;
  EXPECT_EQ(session->Cursor().row, 4);
}

TEST_F(LauncherE2eTest, MissingSettingIsShownWhiteOnBlue) {
  site.Config({"temp=c:\\temp", "acadexe=c:\\acad", "security=off", "log=c:\\logs"});
  auto session = site.Start();
  EXPECT_EQ(session->WaitForExit(), 1);
  std::string first = session->Text(1, 1, 12);
  EXPECT_EQ(first.substr(0, 12), "Cannot find ") << Dump(*session);
  TerminalCells cells = session->Cells();
  EXPECT_EQ(cells[0][0].bg, kBlue);
  EXPECT_EQ(cells[0][0].fg, 15);
  EXPECT_EQ(cells[0][11].bg, kBlue);
}

// A user file that cannot be found, on a drive that the map lacks or in a directory of a group
// that the account is not in: the message, then why, cut at its start to the row.
TEST_F(LauncherE2eTest, AUserFileThatCannotBeFoundSaysWhy) {
  struct Case {
    const char* what;
    const char* userid;
    bool outsider;  // run by an account outside the directory's group
  };
  const Case cases[] = {
      {"drive not mapped", "f:\\users", false},
      {"account outside the group", "d:\\users", true},
  };
  for (const Case& c : cases) {
    LauncherSite here{TARVELIN_PROGRAM};
    here.Config({"temp=c:\\temp", "acadexe=c:\\acad", "security=on",
                 std::string("userid=") + c.userid, "log=c:\\logs", "job=c:\\jobs"});
    std::vector<std::string> command = here.Command();
    std::string cause;
    TestUsers users;
    if (c.outsider) {
      if (std::string why = TestUsers::Unavailable(); !why.empty()) GTEST_SKIP() << why;
      std::string group = users.AddGroup();
      TestUser outsider = users.Add();
      fs::create_directories(here.Host("d/users"));
      WriteHostFile(here.Host("d/users/tarvelin.uid"), "");
      ASSERT_EQ(chown(here.Host("d/users").c_str(), 0, getgrnam(group.c_str())->gr_gid), 0);
      ASSERT_EQ(chmod(here.Host("d/users").c_str(), 02770), 0);
      for (const char* dir : {"", "c", "d"}) ASSERT_EQ(chmod(here.Host(dir).c_str(), 0755), 0);
      ASSERT_EQ(chmod(here.Host("c/temp").c_str(), 01777), 0);
      command.insert(command.begin(),
                     {"/usr/bin/setpriv", "--reuid=" + std::to_string(outsider.uid),
                      "--regid=" + std::to_string(outsider.gid), "--init-groups", "--"});
      cause = "d:\\users\\tarvelin.uid (" + here.Host("d/users/tarvelin.uid") +
              "): permission denied for " + outsider.name + " (not in group " + group +
              "; after usermod -aG, log in again)";
    } else {
      std::string drives;
      for (const std::string& entry : here.Environment()) {
        if (entry.starts_with("TARVELIN_DRIVES=")) drives = entry.substr(16);
      }
      cause = "f:\\users\\tarvelin.uid: not mapped: F: is not in TARVELIN_DRIVES (" + drives + ")";
    }
    if (cause.size() > 80) cause = "..." + cause.substr(cause.size() - 77);
    TmuxSession::Options options;
    options.environment = here.Environment();
    TmuxSession session(command, options);
    EXPECT_EQ(session.WaitForExit(), 1) << c.what << Dump(session);
    std::vector<std::string> lines = session.Lines();
    EXPECT_EQ(STRIP2(lines[0]), std::string("Cannot find ") + c.userid + "\\tarvelin.uid")
        << c.what << Dump(session);
    EXPECT_EQ(STRIP2(lines[1]), cause) << c.what;
    EXPECT_EQ(session.Cursor().row, 3) << c.what;
  }
}

// Bytes typed into the pane that its program has not read yet; -1 when they cannot be told.
int UnreadInput(TmuxSession& session) {
  int fd = open(session.Format("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  int count = -1;
  if (ioctl(fd, FIONREAD, &count) != 0) count = -1;
  close(fd);
  return count;
}

TEST_F(LauncherE2eTest, KeysOnATooSmallTerminalAreDroppedAndTheScreenComesBack) {
  site.Jobs(3);
  auto session = Start();
  ASSERT_TRUE(session->WaitFor([&] { return Status(*session) == "Job entry   1 of   3  "; }));
  // Keys that would choose job 3, then keys that would add a job: each typed while the
  // screen cannot be seen, and read before it can again.
  for (const std::vector<std::string>& keys :
       std::vector<std::vector<std::string>>{{"Down", "Down", "Enter"}, {"a", "F2", "Space"}}) {
    session->Resize(70, 20);
    ASSERT_TRUE(session->WaitForText("too small")) << Dump(*session);
    session->SendKeys(keys);
    ASSERT_TRUE(session->WaitFor([&] { return UnreadInput(*session) == 0; }));
    session->Resize(80, 25);
    ASSERT_TRUE(session->WaitFor([&] { return Status(*session) == "Job entry   1 of   3  "; }))
        << keys[0] << Dump(*session);
    EXPECT_EQ(session->Text(5, 33, 17), "╡ Job Selection ╞");
    EXPECT_EQ(session->Cells()[8][5].bg, 7);
  }
  session->SendKeys({"Escape"});
  EXPECT_EQ(session->WaitForExit(), 0);
}

// Under su, or in a window that never resizes, a terminal too small stays so: Esc, q and
// Ctrl-C end the launcher there, with the terminal as it was at the start.
TEST_F(LauncherE2eTest, EscQAndCtrlCEndTheLauncherOnATooSmallTerminal) {
  site.Jobs(3);
  for (const char* key : {"Escape", "q", "C-c"}) {
    TmuxSession::Options options;
    options.columns = 70;
    options.rows = 20;
    options.shell = "bash";
    auto session = site.Start(options);
    ASSERT_TRUE(session->WaitForText("too small")) << key << Dump(*session);
    EXPECT_EQ(session->Text(2, 1, 30), "it has 70 columns and 20 rows,") << Dump(*session);
    EXPECT_EQ(session->Text(3, 1, 32), "it needs 80 columns and 24 rows.");
    EXPECT_EQ(session->Text(4, 1, 9), "Esc ends.");
    session->SendKeys({key});
    EXPECT_EQ(session->WaitForExit(), 1) << key << Dump(*session);
    EXPECT_EQ(session->ModesAfter(), session->ModesBefore()) << key;
    EXPECT_TRUE(session->Cursor().visible) << key;
    EXPECT_TRUE(Blank(*session)) << key << Dump(*session);
  }
}

}  // namespace
