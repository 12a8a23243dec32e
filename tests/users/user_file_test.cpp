/*
 * Checks finding, listing, appending, rewriting and removing users, largely by comparing the host
 * file's bytes before and after. An entry takes 42 bytes: 40 of scrambled name and password, then
 * CR and LF. Lines count from 1. A log-in takes two calls of FindUser, the first turning a name
 * into a line and the second checking a password on that line. Rewriting and removing are given
 * the bytes that LoadUserList stored, and refuse when the file no longer holds them.
 */
#include "files/user_file.h"
#include "launcher/user_editor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/users/user_site.h"
#include "util/run_error.h"

namespace {

const PlainUsers kThree = {{"admin", "root pw"}, {"bob", "secret"}, {"carol", "cats"}};

using UserFileTest = UserSite;

TEST_F(UserFileTest, FindUserMatchesIgnoringCaseAndBlanksFirstLineWins) {
  Write({{"admin", "root pw"}, {"bob", "secret"}, {"Bob", "other"}, {"carol", "cats"}});
  struct Case {
    std::string name;
    int16_t line;  // 0: not found
    int16_t defaultEntryLogin;
  };
  const Case names[] = {
      {"BOB", 2, 0},   {" bob ", 2, 0}, {"Carol", 4, 0}, {"admin", 1, 1},
      {"ADMIN", 1, 1}, {"bo", 0, 0},    {"dave", 0, 0},  {"", 0, 0},
  };
  for (const Case& c : names) {
    int16_t line = 0, defaultEntryLogin = 0;
    bool notFound = false;
    FindUser(settings, c.name, line, "", notFound, defaultEntryLogin);
    EXPECT_EQ(notFound, c.line == 0) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(defaultEntryLogin, c.defaultEntryLogin) << c.name;
  }
  struct PasswordCase {
    int16_t line;
    std::string password;
    bool accepted;
  };
  const PasswordCase passwords[] = {
      {2, "SECRET", true}, {2, " secret", true}, {2, "other", false},  // line 3 is never reached
      {4, "cats", true},   {4, "secret", false}, {1, "Root PW", true}, {9, "cats", false},
  };
  for (const PasswordCase& c : passwords) {
    int16_t line = c.line, defaultEntryLogin = c.line == 1 ? 1 : 0;
    bool notFound = false;
    FindUser(settings, "", line, c.password, notFound, defaultEntryLogin);
    EXPECT_EQ(notFound, !c.accepted) << c.line << " " << c.password;
    EXPECT_EQ(defaultEntryLogin, c.line == 1 ? 2 : 0) << c.password;
  }
}

TEST_F(UserFileTest, TheKeyOfTheSettingsReadsTheFile) {
  settings.scrambleKey = "abcdefgh";
  Write(kThree);
  int16_t line = 0, defaultEntryLogin = 0;
  bool notFound = false;
  FindUser(settings, "carol", line, "", notFound, defaultEntryLogin);
  EXPECT_EQ(line, 3);
  settings.scrambleKey = std::string(kDefaultScrambleKey);
  // The file is unchanged, but under another key its bytes no longer read as carol, so a wrong key
  // shows up as an unknown user, not as an error.
  FindUser(settings, "carol", line, "", notFound, defaultEntryLogin);
  EXPECT_TRUE(notFound);
}

TEST_F(UserFileTest, LoadUserListCountsRoundedLinesAndMasksEveryPassword) {
  std::string bytes = UserFileBytes(kThree);
  const std::string mask = "####################";
  // Three entries are 126 bytes, or 127 with the end-of-file byte; both must count as 3.
  for (const std::string& file : {bytes, bytes + "\x1a"}) {
    WriteHostFile(HostFile(), file);
    UserList list = LoadUserList(settings);
    ASSERT_EQ(list.count, 3) << file.size();
    EXPECT_EQ(list.lines[1], mask + "   " + mask);
    EXPECT_EQ(list.lines[2], "Bob                    " + mask);
    EXPECT_EQ(list.lines[3], "Carol                  " + mask);
    // stored keeps the scrambled bytes without the line end, and its index is the line number:
    // stored[2] is the 40 bytes from offset 42.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.stored[i + 1] + "\r\n", bytes.substr(i * 42, 42));
  }
}

TEST_F(UserFileTest, IsDuplicateUserNeedsNameAndPasswordOnOneLine) {
  Write(kThree);
  struct Case {
    std::string name, password;
    bool duplicate;
  };
  // "bob" with "cats" joins a name and a password from different lines, so it is no duplicate.
  // Case and closing blanks do not count.
  const Case cases[] = {
      {"bob", "secret", true}, {"BOB", "Secret", true},    {"bob ", "secret", true},
      {"bob", "cats", false},  {"carol", "secret", false}, {"dave", "secret", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDuplicateUser(settings, c.name, c.password), c.duplicate) << c.name << c.password;
  }
}

TEST_F(UserFileTest, AppendedUserLogsInWithEitherCase) {
  std::string bytes = UserFileBytes(kThree);
  // A closing end-of-file byte gives way to the new line; a last line without its end gets one.
  for (const std::string& before : {bytes, bytes + "\x1a", bytes.substr(0, 124)}) {
    WriteHostFile(HostFile(), before);
    // A temporary file left by an earlier run must neither stop the append nor survive it.
    WriteHostFile(HostTemp(), "left over");
    AppendUser(settings, "DAVE", "PASS");
    // Starting from 126, 127 or 124 bytes, the result is the same 168.
    EXPECT_EQ(ReadHostFile(HostFile()), bytes + UserFileBytes({{"dave", "pass"}}));
    EXPECT_FALSE(HostFileExists(HostTemp()));
    int16_t line = 0, defaultEntryLogin = 0;
    bool notFound = true;
    FindUser(settings, "dave", line, "", notFound, defaultEntryLogin);
    ASSERT_EQ(line, 4);
    FindUser(settings, "", line, "pass", notFound, defaultEntryLogin);
    EXPECT_FALSE(notFound);
  }
}

TEST_F(UserFileTest, AppendThatFailsPartWayLeavesTheOldFile) {
  std::string bytes = UserFileBytes(kThree);
  // A closing end-of-file byte, which the new line would take the place of, stays as well.
  for (const std::string& before : {bytes, bytes + "\x1a"}) {
    WriteHostFile(HostFile(), before);
    // The size limit is set in a child, so that it ends with the child and does not bind later
    // writes of this process.
    pid_t pid = fork();
    if (pid == 0) {
      // Room for half a line only: the write stops part-way with "file too large".
      signal(SIGXFSZ, SIG_IGN);
      // For a file of 126 bytes the limit is 147, while the file with the new entry needs 168.
      rlimit limit{static_cast<rlim_t>(before.size() + 21), RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      int code = 0;
      try {
        AppendUser(settings, "dave", "pass");
      } catch (const RunError& failure) {
        code = failure.code;
      }
      // Leaves without running the rest of the test in the child; the status carries the error
      // code, or 0 if the append went through, which the parent counts as a failure.
      _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kErrDiskFull);
    EXPECT_EQ(ReadHostFile(HostFile()), before);
    EXPECT_FALSE(HostFileExists(HostTemp()));
  }
}

TEST_F(UserFileTest, RewriteKeepsLineOneAndGivesTheOthersTheirNameCase) {
  // Line 1 stands as it is, whatever it holds; names come back in name case.
  Write({{"Root Admin", "pw"}, {"bob smith", "secret"}, {"carol", "cats"}});
  WriteHostFile(HostTemp(), "left over");
  UserList list = LoadUserList(settings);
  std::string lineOne = ReadHostFile(HostFile()).substr(0, 42);
  ASSERT_TRUE(RewriteUserFile(settings, list.stored, 3, "NEW"));
  std::string after = ReadHostFile(HostFile());
  EXPECT_EQ(after.substr(0, 42), lineOne);
  ASSERT_EQ(after.size(), 126u);
  UserRecord bob = RecordOf(after.substr(42, 40));
  ScrambleText(bob.name, settings.scrambleKey);
  EXPECT_EQ(bob.name, "Bob Smith           ");
  EXPECT_EQ(Read(), (PlainUsers{{"root admin", "pw"}, {"bob smith", "secret"}, {"carol", "new"}}));
  EXPECT_FALSE(HostFileExists(HostTemp()));
}

TEST_F(UserFileTest, RemoveLineTwoOfThree) {
  Write(kThree);
  WriteHostFile(HostTemp(), "left over");
  UserList list = LoadUserList(settings);
  ASSERT_TRUE(RemoveUser(settings, 2, list.stored[2]));
  EXPECT_EQ(ReadHostFile(HostFile()), UserFileBytes({kThree[0], kThree[2]}));
  EXPECT_FALSE(HostFileExists(HostTemp()));
}

TEST_F(UserFileTest, ChangesToALineThatMovedOrChangedChangeNothing) {
  Write(kThree);
  UserList list = LoadUserList(settings);
  std::string bytes = ReadHostFile(HostFile());
  // Line 1 is never changed; a line beyond the file, or holding other bytes, is refused.
  EXPECT_FALSE(RemoveUser(settings, 1, list.stored[1]));
  EXPECT_FALSE(RewriteUserFile(settings, list.stored, 1, "x"));
  EXPECT_FALSE(RemoveUser(settings, 4, list.stored[3]));
  EXPECT_FALSE(RemoveUser(settings, 2, list.stored[3]));
  UserList shifted = list;
  shifted.stored[3] = list.stored[2];
  EXPECT_FALSE(RewriteUserFile(settings, shifted.stored, 3, "x"));
  EXPECT_EQ(ReadHostFile(HostFile()), bytes);
}

// No user file is written here. The failure must come as a RunError, not as notFound, which would
// look like an unknown name.
TEST_F(UserFileTest, AMissingUserFileIsARunTimeFailure) {
  int16_t line = 0, defaultEntryLogin = 0;
  bool notFound = false;
  try {
    FindUser(settings, "bob", line, "", notFound, defaultEntryLogin);
    ADD_FAILURE() << "no failure";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.code, kErrFileNotFound);
  }
}

}  // namespace
