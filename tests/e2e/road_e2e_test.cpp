// The whole road of one session through tarvelin-session on a real terminal (tmux): the job,
// the drawing, the CAD stand-in, the booking; new drawings and their errors; the sort keys;
// the ways back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "road_site.h"
#include "tests/support/temp_site.h"
#include "util/strings.h"

namespace {

using Names = std::vector<std::string>;

// Each test has its own RoadSite, so logs and new drawings do not pass from one test to another.
// Within a test the site stays, and a second session sees what the first one left.
class RoadE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  }

  // Started, with job 123 chosen and its drawings listed.
  std::unique_ptr<TmuxSession> AtTheDrawings(int rows = 25) {
    auto session = site.Start(rows);
    EXPECT_TRUE(session->WaitForText("Job entry")) << Dump(*session);
    // The first job is already selected, so Enter alone takes House extension, the first record of
    // the site's job file.
    session->SendKeys({"Enter"});
    EXPECT_TRUE(session->WaitForText("File selection")) << Dump(*session);
    return session;
  }
  // Reads the names off the screen: ten rows, 9 to 18, each 12 columns wide, which is room for a
  // DOS name of 8 characters, a dot and 3 more. The first blank row ends the list, and names
  // scrolled out of the window are not returned.
  static Names Listed(TmuxSession& session) {
    Names names;
    for (int row = 9; row <= 18; ++row) {
      std::string name = STRIP2(session.Text(row, 16, 12));
      if (name.empty()) break;
      names.push_back(name);
    }
    return names;
  }
  // The whole screen as text, for the messages of failed checks.
  static std::string Dump(TmuxSession& session) {
    std::string text = "\n";
    for (const std::string& line : session.Lines()) text += line + "\n";
    return text;
  }
  // Leaves the CAD stand-in and waits for the logger's summary and the end of the session.
  static void FinishSession(TmuxSession& session) {
    ASSERT_TRUE(session.WaitForText("or press a key")) << Dump(session);
    session.SendKeys({"Enter"});
    EXPECT_TRUE(session.WaitForText("Thank you for using Tarvelin")) << Dump(session);
    EXPECT_EQ(session.WaitForExit(), 0) << Dump(session);
  }
  // No log and an empty log both give an empty string, which the tests take as nothing booked.
  std::string JobLog() const {
    std::string path = site.Host("f/logs/123.LOG");
    return HostFileExists(path) ? ReadHostFile(path) : "";
  }

  RoadSite site;
};

TEST_F(RoadE2eTest, TheWholeRoadOfOneSession) {
  // The usual terminal of 24 rows leaves out row 24, which holds only the frame's two sides.
  for (int rows : {25, 24}) {
    // Both runs share one site. With the first run's log still there, the second run's check would
    // pass without a booking.
    if (rows != 25) std::filesystem::remove(site.Host("f/logs/123.LOG"));
    auto session = AtTheDrawings(rows);
    // Six entries: the parent directory, DETAILS and the four files that RoadSite puts into the
    // job's directory.
    EXPECT_EQ(session->Text(6, 13, 38), "File listing   1 of   6 within C:\\JOBS") << rows;
    // The frame's lower edge must be on the terminal's last row at either height, with a side of
    // the frame right above it.
    EXPECT_EQ(session->Text(rows, 1, 3), "╚══") << rows << Dump(*session);
    EXPECT_EQ(session->Text(rows - 1, 1, 1), "║") << rows;
    EXPECT_EQ(session->Text(21, 13, 16), "Sorting keys:   ") << rows;
    session->SendKeys({"Down", "Down"});
    // From entry 1, two Downs lead over DETAILS to HOUSE.DWG, entry 3. Waiting for the count to
    // show 3 makes sure that Enter opens that one.
    ASSERT_TRUE(session->WaitForText("File listing   3 of")) << Dump(*session);
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("Opening drawing C:\\JOBS\\123\\HOUSE.DWG")) << Dump(*session);
    // An existing drawing shows a 2 before its name; the tests of new drawings below expect a 1
    // there.
    EXPECT_TRUE(session->WaitForText("2 house"));
    // The launcher has handed over: the session record waits in this user's own T: drive.
    EXPECT_NE(ReadHostFile(site.TempHost("TARVELIN.TMP")).find("File Selected=house.dwg"),
              std::string::npos);
    FinishSession(*session);
    EXPECT_NE(JobLog().find("House extension                    123  .2     00000:00:0"),
              std::string::npos)
        << JobLog();
    EXPECT_FALSE(HostFileExists(site.TempHost("TARVELIN.TMP"))) << "the session is closed";
    // The terminal's modes must be the same after the program as before it, or the user's shell
    // would be left with changed settings.
    EXPECT_EQ(session->ModesAfter(), session->ModesBefore());
  }
}

// Closing the terminal window while the CAD stand-in runs: the stand-in ends of the hang-up,
// and the session is booked all the same, once.
TEST_F(RoadE2eTest, AClosedTerminalStillBooksTheSession) {
  auto session = AtTheDrawings();
  session->SendKeys({"Down", "Down", "Enter"});
  ASSERT_TRUE(session->WaitForText("or press a key")) << Dump(*session);
  session->KillServer();
  const std::string booked = "House extension                    123  .2     00000:00:0";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // With the terminal gone, only the host's files show the booking, so the log is polled for up to
  // 30 seconds.
  while (JobLog().find(booked) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // 5 * 80 = 400 bytes is the log of one session; a second booking would add to it.
  EXPECT_EQ(JobLog().size(), 5u * 80) << JobLog();
  EXPECT_NE(JobLog().find(booked), std::string::npos) << JobLog();
  EXPECT_FALSE(HostFileExists(site.TempHost("TARVELIN.TMP"))) << "the session is closed";
}

// A drawing with a long name is listed, opened and booked under its alias; the journal names
// the host's file.
TEST_F(RoadE2eTest, ALongNamedDrawingUnderItsAlias) {
  // Written before the start, so that the listing counts 7 entries in place of 6.
  WriteHostFile(site.Host("c/jobs/123/Long drawing name.dwg"), "long");
  std::string config = ReadHostFile(site.Host("c/tarvelin/tarvelin.cfg"));
  // The old text is kept and one line added, so the rest of the site's configuration still holds.
  WriteHostFile(site.Host("c/tarvelin/tarvelin.cfg"), config + "journal=on\r\n");
  auto session = AtTheDrawings();
  ASSERT_TRUE(session->WaitForText("File listing   1 of   7")) << Dump(*session);
  // The long name is sorted by its alias, which puts it fourth, between HOUSE.DWG and NOTES.TXT.
  EXPECT_EQ(Listed(*session), (Names{"..", "DETAILS", "HOUSE.DWG", "LONG~2RS.DWG", "NOTES.TXT",
                                     "PLAN.DWG", "PLOT.SCR"}));
  // A new drawing may not take the alias's name from it.
  session->SendKeys({"Space"});
  ASSERT_TRUE(session->WaitForText("Enter new drawing:"));
  // Typed without its extension: as LONG~2RS.DWG it would meet the alias of the file already
  // there.
  session->SendText("long~2rs");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("Invalid file specification.")) << Dump(*session);
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForText("File listing   1 of   7")) << Dump(*session);
  // The earlier Escape came back to entry 1, so three Downs reach the alias at entry 4.
  session->SendKeys({"Down", "Down", "Down"});
  ASSERT_TRUE(session->WaitForText("File listing   4 of")) << Dump(*session);
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("Opening drawing C:\\JOBS\\123\\LONG~2RS.DWG"))
      << Dump(*session);
  EXPECT_TRUE(session->WaitForText("2 long~2rs"));
  // The host file, then which file it was when listed.
  std::string chosen = ReadHostFile(site.TempHost("loadacad.pth"));
  // Compares the first line with its line end. If the file held no line end, npos + 1 would wrap
  // to 0 and the empty result would fail the check.
  EXPECT_EQ(chosen.substr(0, chosen.find('\n') + 1),
            site.Host("c/jobs/123/Long drawing name.dwg") + "\n");
  FinishSession(*session);
  std::string journal = ReadHostFile(site.Host("f/logs/tarvelin.jnl"));
  EXPECT_NE(journal.find("\tlong~2rs.dwg\tstop\t"), std::string::npos) << journal;
  EXPECT_NE(journal.find("\tLong drawing name.dwg\t"), std::string::npos) << journal;
}

TEST_F(RoadE2eTest, NewDrawingsWithAndWithoutPrototypeAreListedNextTime) {
  auto session = AtTheDrawings();
  session->SendKeys({"Space"});
  ASSERT_TRUE(session->WaitForText("Enter new drawing:"));
  session->SendText("flat=c:\\protos\\proto");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("from the prototype C:\\PROTOS\\PROTO.DWG")) << Dump(*session);
  EXPECT_TRUE(session->WaitForText("1 flat=c:\\protos\\proto"));
  FinishSession(*session);
  // These are the bytes RoadSite wrote to PROTO.DWG, so the new drawing really comes from the
  // prototype.
  EXPECT_EQ(ReadHostFile(site.Host("c/jobs/123/FLAT.DWG")), "prototype drawing\r\n");

  // The new session starts on the same site before the assignment destroys the old TmuxSession
  // object, whose program has already exited.
  session = AtTheDrawings();
  EXPECT_NE(std::find(Listed(*session).begin(), Listed(*session).end(), "FLAT.DWG"),
            Listed(*session).end())
      << Dump(*session);
  session->SendKeys({"Space"});
  ASSERT_TRUE(session->WaitForText("Enter new drawing:"));
  session->SendText("\\jobs\\123\\details\\landing");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("Beginning the new drawing C:\\JOBS\\123\\DETAILS\\LANDING.DWG"))
      << Dump(*session);
  EXPECT_TRUE(session->WaitForText("1 c:\\jobs\\123\\details\\landing"));
  FinishSession(*session);
  EXPECT_TRUE(HostFileExists(site.Host("c/jobs/123/details/LANDING.DWG")));
}

// "%" is a DOS name character: a name that holds one reaches the CAD program intact through
// the batch file, and the session is booked.
TEST_F(RoadE2eTest, ANewDrawingNamedWithAPercentReachesTheCadProgram) {
  auto session = AtTheDrawings();
  session->SendKeys({"Space"});
  ASSERT_TRUE(session->WaitForText("Enter new drawing:"));
  session->SendText("50%");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("Beginning the new drawing C:\\JOBS\\123\\50%.DWG"))
      << Dump(*session);
  // In a batch file a percent sign introduces a parameter or a variable, so one written there
  // unprotected would not arrive as typed.
  EXPECT_TRUE(session->WaitForText("1 50%"));
  FinishSession(*session);
  EXPECT_TRUE(HostFileExists(site.Host("c/jobs/123/50%.DWG")));
  EXPECT_NE(JobLog().find("House extension"), std::string::npos) << JobLog();
}

TEST_F(RoadE2eTest, AUsersOwnScriptIsHandedToTheCadProgram) {
  auto session = AtTheDrawings();
  session->SendKeys({"End"});
  // Sorted by name, PLOT.SCR is the last of the six entries, so End reaches it.
  ASSERT_TRUE(session->WaitForText("File listing   6 of")) << Dump(*session);
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("Script C:\\JOBS\\123\\PLOT.SCR:")) << Dump(*session);
  EXPECT_TRUE(session->WaitForText("    ZOOM E"));
  EXPECT_TRUE(session->WaitForText("Drawing: plot"));
  FinishSession(*session);
  EXPECT_FALSE(HostFileExists(site.TempHost("loadacad.scr"))) << "the user's script stands in";
}

TEST_F(RoadE2eTest, NewDrawingErrorsThenEscBackToTheJobsWhereEscStartsNothing) {
  auto session = AtTheDrawings();
  session->SendKeys({"Down", "Down"});
  ASSERT_TRUE(session->WaitForText("File listing   3 of"));
  session->SendKeys({"Space"});
  ASSERT_TRUE(session->WaitForText("(Press ENTER for none)"));
  // No two neighbours share a message, so one left on the screen from the entry before cannot pass
  // for the answer to the next.
  const std::pair<const char*, const char*> entries[] = {
      {"a b", "Invalid file specification."},
      {"q:x", "Invalid drive specification."},
      {"\\nowhere\\x", "Subdirectory does not exist."},
      {"x=nothere", "Prototype not found."},
      {"x*", "Invalid file specification."},
  };
  // An error leaves the prompt open, and the next entry is typed straight into it without any key
  // to clear the old one.
  for (const auto& [entry, message] : entries) {
    session->SendText(entry);
    session->SendKeys({"Enter"});
    EXPECT_TRUE(session->WaitFor([&] { return session->Text(21, 35, 30).starts_with(message); }))
        << entry << Dump(*session);
  }
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForText("SPACEBAR for new DWG")) << Dump(*session);
  // Leaving the prompt brings back the list with the same entry selected as before.
  EXPECT_EQ(session->Text(6, 13, 20), "File listing   3 of ");
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForText("Job entry")) << Dump(*session);
  session->SendKeys({"Escape"});
  EXPECT_EQ(session->WaitForExit(), 0);
  // Nothing was opened, so there must be neither a booking nor a batch file that could start the
  // CAD program.
  EXPECT_EQ(JobLog(), "");
  EXPECT_FALSE(HostFileExists(site.TempHost("loadacad.bat")));
}

// Below the window, on row 23 from column 12 to 69: why the drive, the directory or the
// prototype cannot be found; an error without such a cause, or leaving the prompt, blanks it.
TEST_F(RoadE2eTest, TheCauseOfANewDrawingErrorStandsBelowTheWindow) {
  auto session = AtTheDrawings(24);
  session->SendKeys({"Space"});
  ASSERT_TRUE(session->WaitForText("(Press ENTER for none)"));
  // The message quotes the whole drive map: the site's own drives and then T:, the user's
  // temporary directory, which the session adds.
  std::string drives = STRIP2(ReadHostFile(site.Host("drives"))) + ";T=" + site.TempHost("");
  drives.pop_back();  // the temporary directory's closing slash
  // The directory's cause names the directory alone, without the x; the prototype is looked for as
  // NOTHERE.DWG in the job's directory. The entry q:x comes twice, with one that has no cause
  // between, to show that the row is blanked and then filled again.
  const std::pair<std::string, std::string> entries[] = {
      {"q:x", "Q:\\: not mapped: Q: is not in TARVELIN_DRIVES (" + drives + ")"},
      {"\\nowhere\\x", "\\nowhere (" + site.Host("c/nowhere") + "): no such file"},
      {"x=nothere",
       "C:\\JOBS\\123\\NOTHERE.DWG (" + site.Host("c/jobs/123/NOTHERE.DWG") + "): no such file"},
      {"a b", ""},
      {"q:x", "Q:\\: not mapped: Q: is not in TARVELIN_DRIVES (" + drives + ")"},
  };
  auto row23 = [&] { return STRIP2(session->Text(23, 12, 58)); };
  for (const auto& [entry, cause] : entries) {
    // Cut at its start to the 58 columns.
    std::string shown = cause.size() > 58 ? "..." + cause.substr(cause.size() - 55) : cause;
    session->SendText(entry);
    session->SendKeys({"Enter"});
    EXPECT_TRUE(session->WaitFor([&] { return row23() == shown; }))
        << entry << " should show " << shown << Dump(*session);
  }
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForText("SPACEBAR for new DWG")) << Dump(*session);
  EXPECT_EQ(row23(), "");
}

TEST_F(RoadE2eTest, EachSortKey) {
  auto session = AtTheDrawings();
  EXPECT_EQ(Listed(*session),
            (Names{"..", "DETAILS", "HOUSE.DWG", "NOTES.TXT", "PLAN.DWG", "PLOT.SCR"}));
  struct Case {
    const char* key;
    const char* rowSeven;
    Names files;  // after the two directories
  };
  // By date the oldest comes first: 1993, 2001, 2020, 2044. By size the smallest: 8, 52, 812 and
  // 1234 bytes. The two orders differ from each other and from that by name, so a key without
  // effect is noticed.
  const Case cases[] = {
      {"F4", "Sorted by Date", {"HOUSE.DWG", "NOTES.TXT", "PLOT.SCR", "PLAN.DWG"}},
      {"F5", "Sorted by Size", {"PLOT.SCR", "PLAN.DWG", "NOTES.TXT", "HOUSE.DWG"}},
      {"F3", "Sorted by Name", {"HOUSE.DWG", "NOTES.TXT", "PLAN.DWG", "PLOT.SCR"}},
  };
  for (const Case& c : cases) {
    session->SendKeys({c.key});
    ASSERT_TRUE(session->WaitForText(c.rowSeven)) << Dump(*session);
    Names names = Listed(*session);
    // Must be an ASSERT: with fewer than two names, begin() + 2 would point past the end.
    ASSERT_EQ(names.size(), 6u) << Dump(*session);
    EXPECT_EQ(Names(names.begin() + 2, names.end()), c.files) << c.key;
  }
  session->SendKeys({"F2"});
  // Each of the three labels is 14 characters long, so 14 blanks mean that it is gone. Unsorted,
  // the files may come in any order, and only the first entry and the count are checked.
  ASSERT_TRUE(session->WaitFor([&] { return session->Text(7, 13, 14) == std::string(14, ' '); }));
  EXPECT_EQ(Listed(*session).front(), "..");
  EXPECT_EQ(Listed(*session).size(), 6u);
}

TEST_F(RoadE2eTest, EscOnTheJobsNeverRunsAnOldBatchFile) {
  // No session has run on this site yet, so the directory for the old batch file has to be made
  // here.
  std::filesystem::create_directories(site.TempHost(""));
  WriteHostFile(site.TempHost("loadacad.bat"),
                "@echo off\r\nc:\\acad\\acad.exe\r\nC:\\TARVELIN\\KORVASH.EXE /stop\r\n");
  auto session = site.Start();
  ASSERT_TRUE(session->WaitForText("Job entry")) << Dump(*session);
  session->SendKeys({"Escape"});
  EXPECT_EQ(session->WaitForExit(), 0);
  EXPECT_EQ(Dump(*session).find("CAD stand-in"), std::string::npos);
  EXPECT_EQ(JobLog(), "");
}

}  // namespace
