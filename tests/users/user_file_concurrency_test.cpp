// Several workstations on one user file: each runs in a process of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <thread>

#include "files/user_file.h"
#include "launcher/user_editor.h"
#include "tests/users/user_site.h"

namespace {

const PlainUsers kFour = {
    {"admin", "root pw"}, {"bob", "secret"}, {"carol", "cats"}, {"erin", "eagle"}};

pid_t Start(const std::function<void()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int status = 0;
    try {
      body();
    } catch (...) {
      status = 99;
    }
    _exit(status);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int InOtherProcess(const std::function<void()>& body) {
  return Wait(Start(body));
}

class UserFileConcurrencyTest : public UserSite {
 protected:
  void SetUp() override {
    UserSite::SetUp();
    Write(kFour);
  }
};

TEST_F(UserFileConcurrencyTest, AUserAppendedDuringAnEditIsKept) {
  UserList list = LoadUserList(settings);
  ASSERT_EQ(InOtherProcess([&] { AppendUser(settings, "dave", "dogs"); }), 0);
  ASSERT_TRUE(RewriteUserFile(settings, list.stored, 2, "new"));
  // The editor's own rewrite gave the names their name case: its list follows.
  ASSERT_TRUE(RemoveUser(settings, 3, list.stored[3]));
  EXPECT_EQ(
      Read(),
      (PlainUsers{{"admin", "root pw"}, {"bob", "new"}, {"erin", "eagle"}, {"dave", "dogs"}}));
}

TEST_F(UserFileConcurrencyTest, AChangeThatMeetsADeletionElsewhereChangesNothing) {
  UserList list = LoadUserList(settings);
  ASSERT_EQ(InOtherProcess([&] {
              UserList own = LoadUserList(settings);
              if (!RemoveUser(settings, 2, own.stored[2])) throw 1;
            }),
            0);
  std::string after = ReadHostFile(HostFile());
  // Line 3 is now erin, line 2 carol: neither may be taken for the entry loaded as line 3.
  EXPECT_FALSE(RemoveUser(settings, 3, list.stored[3]));
  EXPECT_FALSE(RemoveUser(settings, 2, list.stored[2]));
  EXPECT_FALSE(RewriteUserFile(settings, list.stored, 3, "x"));
  EXPECT_EQ(ReadHostFile(HostFile()), after);
  EXPECT_EQ(Read(), (PlainUsers{kFour[0], kFour[2], kFour[3]}));
}

// Another editor's password change gives every name its name case: the users whom it did not
// change can still be changed and deleted here.
TEST_F(UserFileConcurrencyTest, ANameCaseRewriteElsewhereLeavesTheOtherUsersEditable) {
  UserList list = LoadUserList(settings);
  ASSERT_EQ(InOtherProcess([&] {
              UserList own = LoadUserList(settings);
              if (!RewriteUserFile(settings, own.stored, 3, "changed")) throw 1;
            }),
            0);
  ASSERT_NE(ReadHostFile(HostFile()).substr(42, 40), list.stored[2]);
  EXPECT_TRUE(RemoveUser(settings, 4, list.stored[4]));
  EXPECT_TRUE(RewriteUserFile(settings, list.stored, 2, "new"));
  // Carol's password is no longer the one loaded here.
  EXPECT_FALSE(RemoveUser(settings, 3, list.stored[3]));
  EXPECT_EQ(Read(), (PlainUsers{{"admin", "root pw"}, {"bob", "new"}, {"carol", "changed"}}));
}

TEST_F(UserFileConcurrencyTest, APasswordChangedElsewhereRefusesTheDeletion) {
  UserList list = LoadUserList(settings);
  ASSERT_EQ(InOtherProcess([&] {
              UserList own = LoadUserList(settings);
              if (!RewriteUserFile(settings, own.stored, 2, "changed")) throw 1;
            }),
            0);
  std::string after = ReadHostFile(HostFile());
  EXPECT_FALSE(RemoveUser(settings, 2, list.stored[2]));
  EXPECT_EQ(ReadHostFile(HostFile()), after);
}

TEST_F(UserFileConcurrencyTest, WhileOneEditorReplacesTheFileAnAppendWaitsAndLandsInTheNewFile) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t editor = Start([&] {
    UpdateUserFile(settings, dos::Disposition::OpenExisting, [&](std::vector<std::string>& lines) {
      ssize_t written = write(ready[1], "x", 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      lines.erase(lines.begin() + 1);
      return written == 1;
    });
  });
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  AppendUser(settings, "dave", "dogs");
  EXPECT_EQ(Wait(editor), 0);
  EXPECT_EQ(Read(), (PlainUsers{kFour[0], kFour[2], kFour[3], {"dave", "dogs"}}));
  close(ready[0]);
  close(ready[1]);
}

// An editor that adds, changes and removes users without pause is killed at random moments:
// the user file always stands whole, in one of the states the editor went through.
TEST_F(UserFileConcurrencyTest, KilledAtAnyMomentTheFileStandsWholeOldOrNew) {
  std::mt19937 random(20261221);
  for (int round = 0; round < 40; ++round) {
    Write(kFour);
    pid_t editor = Start([&] {
      for (int i = 0;; ++i) {
        AppendUser(settings, "dave", "dogs");
        UserList list = LoadUserList(settings);
        RewriteUserFile(settings, list.stored, 2, i % 2 ? "odd" : "even");
        list = LoadUserList(settings);
        RemoveUser(settings, list.count, list.stored[list.count]);
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(editor, SIGKILL);
    ASSERT_EQ(Wait(editor), 128 + SIGKILL);

    std::string bytes = ReadHostFile(HostFile());
    ASSERT_EQ(bytes.size() % 42, 0u) << "round " << round;
    PlainUsers users = Read();
    ASSERT_TRUE(users.size() == 4 || users.size() == 5) << "round " << round;
    EXPECT_EQ(users[0], kFour[0]);
    EXPECT_EQ(users[1].first, "bob");
    EXPECT_EQ(users[2], kFour[2]);
    EXPECT_EQ(users[3], kFour[3]);
    if (users.size() == 5) {
      EXPECT_EQ(users[4], (std::pair<std::string, std::string>{"dave", "dogs"}));
    }
  }
}

}  // namespace
