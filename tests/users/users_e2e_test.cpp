// The log-in and the user file editor of the real launcher on a terminal, and a site made with
// the site tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/users/secure_site.h"

namespace {

// Twenty marks, the full width of a column, so a masked password does not show its length.
const std::string kMask = "####################";
// The first user is the administrator, whose log-in opens the editor; bob's leads to the job
// selection.
const PlainUsers kUsers = {{"admin", "root pw"}, {"bob", "secret"}};

void Type(TmuxSession& terminal, const std::string& text) {
  if (!text.empty()) terminal.SendText(text);
  terminal.SendKeys({"Enter"});
}

// The program draws in its own time, so this polls until the cells match or WaitFor gives up. It
// compares exactly as many cells as text has characters; trailing blanks in text therefore check
// that those cells are empty.
bool Shows(TmuxSession& terminal, int row, int col, const std::string& text) {
  return terminal.WaitFor(
      [&] { return terminal.Text(row, col, static_cast<int>(text.size())) == text; });
}

// Reads tmux's bell flag once without waiting. A bell that may still be on its way needs a WaitFor
// around this call.
bool Rang(TmuxSession& terminal) {
  return terminal.Format("#{window_bell_flag}") == "1";
}

// Looks at the screen once without waiting, so call it when the program has exited.
bool ScreenIsBlank(TmuxSession& terminal) {
  for (const std::string& line : terminal.Lines()) {
    if (line.find_first_not_of(' ') != std::string::npos) return false;
  }
  return true;
}

class UsersE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    // A NETUSER inherited from the shell that runs the tests would fill in the name by itself.
    // Tests that want one pass it to Start.
    unsetenv("NETUSER");
    site.WriteUsers(kUsers);
  }
  // The launcher on the log-in window.
  std::unique_ptr<TmuxSession> Start(const std::vector<std::string>& environment = {}) {
    auto terminal = std::make_unique<TmuxSession>(site.Launcher(), site.Options(environment));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(terminal->WaitForText("Log-in Procedure"));
    return terminal;
  }
  SecureSite site;
};

// One count covers both fields: the unknown name is attempt 1, the first bad password attempt 2,
// and the second bad password is the third failure, which ends the program with exit code 1.
TEST_F(UsersE2eTest, FailuresOfNameAndPasswordCountTogetherAndTheThirdEndsWithoutAMessage) {
  auto terminal = Start();
  EXPECT_TRUE(Shows(*terminal, 11, 23, "Enter user name:"));
  EXPECT_TRUE(Shows(*terminal, 14, 31, "(Press ESC to abort)"));
  Type(*terminal, "nobody");
  EXPECT_TRUE(Shows(*terminal, 17, 25, "User name not found - Attempt #1"));
  // Case does not matter in names: "BoB" finds "bob".
  Type(*terminal, "BoB");
  EXPECT_TRUE(Shows(*terminal, 12, 22, "  Enter password:"));
  // The forty blanks cover columns 23 to 62, and so all 32 characters of the name message that
  // began at column 25.
  EXPECT_TRUE(Shows(*terminal, 17, 23, std::string(40, ' ')));
  Type(*terminal, "bad");
  EXPECT_TRUE(Shows(*terminal, 17, 23, "User password not found - Attempt #2"));
  // A refused password is cleared from its field before the next try.
  EXPECT_EQ(terminal->Text(12, 40, 4), "    ");
  // Enter is held back here so that the marks can be seen: three for three characters, then a
  // blank.
  terminal->SendText("bad");
  EXPECT_TRUE(Shows(*terminal, 12, 40, "### "));
  terminal->SendKeys({"Enter"});
  EXPECT_EQ(terminal->WaitForExit(), 1);
  EXPECT_TRUE(ScreenIsBlank(*terminal));
  EXPECT_FALSE(Rang(*terminal));
}

TEST_F(UsersE2eTest, ANetworkNameFoundGoesStraightToThePassword) {
  auto terminal = Start({"NETUSER=BOB"});
  EXPECT_TRUE(Shows(*terminal, 11, 40, "BOB "));
  // The cursor at the start of the password field shows that the name was taken from NETUSER and
  // is not asked for.
  EXPECT_TRUE(terminal->WaitFor([&] {
    TerminalCursor cursor = terminal->Cursor();
    return cursor.row == 12 && cursor.col == 40;
  }));
  Type(*terminal, "Secret");
  EXPECT_TRUE(terminal->WaitForText("Job Selection"));
}

TEST_F(UsersE2eTest, ANetworkNameNotFoundEndsAfterThreeLookUpsWithTheBellAndTheMessages) {
  // The launcher ends here without any key, so the session is made directly and not by Start,
  // which expects the log-in window.
  TmuxSession terminal(site.Launcher(), site.Options({"NETUSER=nobody"}));
  EXPECT_EQ(terminal.WaitForExit(), 1);
  EXPECT_TRUE(Shows(terminal, 2, 1, "User logged in to network not found in TARVELIN.UID "));
  EXPECT_TRUE(Shows(terminal, 3, 1, "See network administrator for security upgrade. "));
  EXPECT_TRUE(Rang(terminal));
}

TEST_F(UsersE2eTest, EscInEitherFieldAbortsTheLogIn) {
  // -1 presses Esc in the name field, 0 in the untouched password field, and 2 after two wrong
  // passwords, one short of the failure that would end the log-in with exit code 1.
  for (int failedPasswords : {-1, 0, 2}) {
    auto terminal = Start();
    if (failedPasswords >= 0) Type(*terminal, "bob");
    for (int i = 0; i < failedPasswords; ++i) Type(*terminal, "wrong");
    if (failedPasswords == 2) {
      // Makes sure that both failures have been handled before Esc is sent.
      EXPECT_TRUE(Shows(*terminal, 17, 23, "User password not found - Attempt #2"));
    }
    terminal->SendKeys({"Escape"});
    EXPECT_EQ(terminal->WaitForExit(), 0) << failedPasswords;
    EXPECT_EQ(terminal->Text(2, 1, 23), "Log-in aborted by user.") << failedPasswords;
  }
}

TEST_F(UsersE2eTest, TheAdministratorEditsUsersWithEveryPasswordMaskedAndReturnsToTheLogIn) {
  auto terminal = Start();
  Type(*terminal, "Admin");
  Type(*terminal, "ROOT PW");
  ASSERT_TRUE(terminal->WaitForText("Edit Tarvelin.uid"));
  // In the administrator's line the name is masked as well as the password.
  EXPECT_TRUE(Shows(*terminal, 9, 20, kMask + "   " + kMask));
  // A name column of 20 and a gap of 3 put the password 23 columns on: "Bob" and 20 blanks.
  EXPECT_TRUE(Shows(*terminal, 10, 20, "Bob                    " + kMask));
  EXPECT_TRUE(Shows(*terminal, 7, 31, "User entry   1 of   2"));
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Add new user  Edit selected user  Delete selected user"));
  // The administrator's line can be neither edited nor deleted.
  terminal->SendText("e");
  EXPECT_TRUE(terminal->WaitFor([&] { return Rang(*terminal); }));

  terminal->SendText("a");
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Enter user name: "));
  Type(*terminal, "carol");
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Enter password: "));
  Type(*terminal, "Cats");
  EXPECT_TRUE(Shows(*terminal, 7, 31, "User entry   3 of   3"));
  EXPECT_TRUE(Shows(*terminal, 11, 20, "Carol                  " + kMask));
  // The same name with the same password once more is refused; the name is asked again.
  terminal->SendText("A");
  // This differs from the entry just added only in case, so both name and password are compared
  // without regard to it.
  Type(*terminal, "CAROL");
  Type(*terminal, "cats");
  EXPECT_TRUE(Shows(*terminal, 23, 25, "This name and password not valid"));
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Enter user name: "));
  terminal->SendKeys({"Escape"});
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Add new user"));

  // Bob's password: the current one first, then a new one that is neither the same nor taken.
  terminal->SendKeys({"Up"});
  EXPECT_TRUE(Shows(*terminal, 7, 31, "User entry   2 of   3"));
  terminal->SendText("e");
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Enter password: "));
  Type(*terminal, "wrong");
  EXPECT_TRUE(Shows(*terminal, 23, 25, "This name and password not valid"));
  Type(*terminal, "secret");
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Enter new password: "));
  terminal->SendText("secret");
  // Waiting for six marks before Enter checks that the new password is masked while it is typed.
  EXPECT_TRUE(Shows(*terminal, 20, 34, "######"));
  terminal->SendKeys({"Enter"});
  EXPECT_TRUE(Shows(*terminal, 23, 25, "This name and password not valid"));
  Type(*terminal, "newer");
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Add new user"));
  // The prompt "Add new user" was awaited first, so the change is finished when the file is read.
  // Carol's password comes back as "cats" although "Cats" was typed.
  EXPECT_EQ(site.Users(), (PlainUsers{kUsers[0], {"bob", "newer"}, {"carol", "cats"}}));
  EXPECT_TRUE(Shows(*terminal, 10, 20, "Bob                    " + kMask));

  // Carol: "N" keeps her, "Y" deletes exactly her line.
  terminal->SendKeys({"End"});
  // End has gone to the last line, which is Carol's, whichever line the edit left selected.
  terminal->SendText("d");
  EXPECT_TRUE(Shows(*terminal, 20, 32, "Are you sure (Y/N) ?"));
  terminal->SendText("n");
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Add new user"));
  EXPECT_EQ(site.Users().size(), 3u);
  terminal->SendText("D");
  EXPECT_TRUE(Shows(*terminal, 20, 32, "Are you sure (Y/N) ?"));
  terminal->SendText("y");
  // With the last line deleted, the selection falls back to the new last line.
  EXPECT_TRUE(Shows(*terminal, 7, 31, "User entry   2 of   2"));
  // The row that Carol left must be blank over its whole width: 20 for the name, 3 for the gap and
  // 20 for the password.
  EXPECT_TRUE(Shows(*terminal, 11, 20, std::string(43, ' ')));
  EXPECT_EQ(site.Users(), (PlainUsers{kUsers[0], {"bob", "newer"}}));
  // The new password must not stand in plain text anywhere on the screen.
  for (const std::string& line : terminal->Lines()) {
    EXPECT_EQ(line.find("newer"), std::string::npos) << line;
  }

  // Leaving the editor shows the log-in window again, with a fresh count.
  terminal->SendKeys({"Escape"});
  EXPECT_TRUE(Shows(*terminal, 11, 23, "Enter user name:"));
  Type(*terminal, "nobody");
  EXPECT_TRUE(Shows(*terminal, 17, 25, "User name not found - Attempt #1"));
  Type(*terminal, "bob");
  Type(*terminal, "newer");
  EXPECT_TRUE(terminal->WaitForText("Job Selection"));
}

TEST_F(UsersE2eTest, AChangeToAUserThatMovedElsewhereChangesNothingAndShowsTheFileAnew) {
  site.WriteUsers({kUsers[0], kUsers[1], {"carol", "cats"}});
  auto terminal = Start();
  Type(*terminal, "admin");
  Type(*terminal, "root pw");
  ASSERT_TRUE(Shows(*terminal, 7, 31, "User entry   1 of   3"));
  // Another workstation deletes Bob: Carol is now line 2, and line 3 is gone.
  site.WriteUsers({kUsers[0], {"carol", "cats"}});
  terminal->SendKeys({"End"});
  terminal->SendText("d");
  EXPECT_TRUE(Shows(*terminal, 20, 32, "Are you sure (Y/N) ?"));
  terminal->SendText("y");
  EXPECT_TRUE(Shows(*terminal, 23, 25, "This name and password not valid"));
  EXPECT_TRUE(Shows(*terminal, 7, 31, "User entry   1 of   2"));
  EXPECT_TRUE(Shows(*terminal, 10, 20, "Carol                  " + kMask));
  EXPECT_TRUE(Shows(*terminal, 11, 20, std::string(43, ' ')));
  // Carol must survive: deleting by line number or by the old list alone could have hit the wrong
  // user.
  EXPECT_EQ(site.Users(), (PlainUsers{kUsers[0], {"carol", "cats"}}));
}

TEST_F(UsersE2eTest, WithFourHundredUsersAddIsRefused) {
  PlainUsers users = {kUsers[0]};
  // Counting from 2 makes 399 users, which with the administrator fill the file to 400.
  for (int i = 2; i <= 400; ++i) users.emplace_back("user" + std::to_string(i), "pw");
  site.WriteUsers(users);
  auto terminal = Start();
  Type(*terminal, "admin");
  Type(*terminal, "root pw");
  EXPECT_TRUE(Shows(*terminal, 7, 31, "User entry   1 of 400"));
  terminal->SendText("a");
  terminal->SendKeys({"End"});
  EXPECT_TRUE(Shows(*terminal, 7, 31, "User entry 400 of 400"));
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Add new user"));
  EXPECT_TRUE(Shows(*terminal, 18, 20, "User400                " + kMask));
  terminal->SendText("d");
  terminal->SendText("y");
  EXPECT_TRUE(Shows(*terminal, 7, 31, "User entry 399 of 399"));
  // With 399 users there is room for one more, so the same key now asks for a name.
  terminal->SendText("a");
  EXPECT_TRUE(Shows(*terminal, 20, 14, "Enter user name: "));
}

TEST_F(UsersE2eTest, ASiteMadeWithTheSiteToolRunsWithSecurityOn) {
  // SetUp has written a user file; it goes, so that the tool makes the only one.
  std::filesystem::remove(site.UserFile());
  {
    // The block ends the tool's session before the launcher gets its own.
    std::vector<std::string> command = site.SiteTool();
    command.insert(command.end(), {"create-user-file", "Chief"});
    TmuxSession tool(command, site.Options());
    ASSERT_TRUE(tool.WaitForText("Password for Chief: "));
    Type(tool, "keys");
    ASSERT_TRUE(tool.WaitForText("Type it again: "));
    Type(tool, "keys");
    ASSERT_EQ(tool.WaitForExit(), 0);
  }
  auto terminal = Start();
  Type(*terminal, "chief");
  Type(*terminal, "KEYS");
  // The user whom the tool created is the administrator, since this log-in opens the editor.
  ASSERT_TRUE(terminal->WaitForText("Edit Tarvelin.uid"));
  terminal->SendText("a");
  // A name may contain a blank, both here and at the log-in below.
  Type(*terminal, "Dana Drafter");
  Type(*terminal, "pencil");
  EXPECT_TRUE(Shows(*terminal, 10, 20, "Dana Drafter           " + kMask));
  terminal->SendKeys({"Escape"});
  EXPECT_TRUE(Shows(*terminal, 11, 23, "Enter user name:"));
  Type(*terminal, "dana drafter");
  Type(*terminal, "pencil");
  EXPECT_TRUE(terminal->WaitForText("Job Selection"));
}

}  // namespace
