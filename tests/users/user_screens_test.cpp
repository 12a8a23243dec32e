// The log-in window and the user file editor on a headless screen, cell by cell: texts,
// places and colours. A script that runs out of keys stops the screen where it waits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "files/user_file.h"
#include "launcher/launcher_state.h"
#include "launcher/login.h"
#include "launcher/user_editor.h"
#include "screen/keys.h"
#include "screen/screen_state.h"
#include "tests/support/headless_terminal.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_users.h"
#include "tests/users/user_site.h"

namespace {

constexpr int kTitle = 0x0E;      // yellow on black
constexpr int kPrompt = 0x0F;     // white on black
constexpr int kField = 0x1F;      // white on blue
constexpr int kList = 0x07;       // light grey on black
constexpr int kBar = 0x71;        // blue on light grey
constexpr int kNumber = 0x0B;     // light cyan on black
constexpr int kMessage = 0x9C;    // blinking light red on blue
constexpr int kUncovered = 0x17;  // light grey on blue

const std::string kMask = "####################";

// A text expected at a place, every cell of it in one attribute.
struct Span {
  int row, col;
  std::string text;
  int attr;
};

class UserScreensTest : public UserSite {
 protected:
  void SetUp() override {
    UserSite::SetUp();
    unsetenv("NETUSER");
    Write({{"admin", "root pw"}, {"bob", "secret"}, {"carol", "cats"}});
    launcherState = LauncherState{};
    launcherState.settings = settings;
    terminal.maxIdle = std::chrono::seconds(1);
    AttachTerminal(&terminal);
  }
  void TearDown() override {
    AttachTerminal(nullptr);
    UserSite::TearDown();
  }
  void Type(std::string_view text) { terminal.PushText(text); }
  void Keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) terminal.keys.push_back(key);
  }
  // Runs a screen until its keys run out.
  template <typename Screen>
  void UntilKeysRunOut(Screen screen) {
    EXPECT_THROW(screen(), std::runtime_error);
  }

  static void ExpectSpans(std::initializer_list<Span> spans) {
    for (const Span& span : spans) {
      EXPECT_EQ(TextAt(span.row, span.col, static_cast<int>(span.text.size())), span.text)
          << span.row << "," << span.col;
      for (size_t i = 0; i < span.text.size(); ++i) {
        int col = span.col + static_cast<int>(i);
        EXPECT_EQ(AttrAt(span.row, col), span.attr) << span.row << "," << col;
      }
    }
  }
  // Every cell of the rectangle blank in attr.
  static void ExpectBlank(int top, int left, int bottom, int right, int attr) {
    for (int row = top; row <= bottom; ++row) {
      ExpectSpans({{row, left, std::string(right - left + 1, ' '), attr}});
    }
  }

  HeadlessTerminal terminal;
};

TEST_F(UserScreensTest, LogInWindowAndItsMessages) {
  Type("nobody\r");
  UntilKeysRunOut(LogIn);
  ExpectSpans({
      {9, 19, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD", kTitle},
      {9, 31, "\xB5 Log-in Procedure \xC6", kTitle},
      {15, 19, "\xC8", kTitle},
      {15, 62, "\xBC", kTitle},
      {11, 23, "Enter user name:", kPrompt},
      {11, 40, std::string(20, ' '), kField},
      {14, 31, "(Press ", kTitle},
      {14, 38, "ESC", kPrompt},
      {14, 41, " to abort)", kTitle},
      {17, 25, "User name not found - Attempt #1", kMessage},
  });

  Type("nobody\rBOB\rwrong\r");
  UntilKeysRunOut(LogIn);
  ExpectSpans({
      {12, 22, "  Enter password:", kPrompt},
      {12, 40, std::string(20, ' '), kField},
      {17, 23, "User password not found - Attempt #2", kMessage},
      {17, 59, std::string(4, ' '), kField},
  });
}

TEST_F(UserScreensTest, AcceptedLogInClearsTheWindowAndSetsTheUser) {
  Type("nobody\rBOB\rwrong\rSecret\r");
  LogIn();
  ExpectBlank(9, 19, 15, 62, kUncovered);
  ExpectBlank(17, 23, 17, 62, kField);
  EXPECT_EQ(launcherState.currentUser, "Bob                 ");
  EXPECT_EQ(launcherState.defaultEntryLogin, 0);
  EXPECT_EQ(terminal.bells, 0);

  Type("Admin\rROOT PW\r");
  LogIn();
  EXPECT_EQ(launcherState.currentUser, "Admin               ");
  EXPECT_EQ(launcherState.defaultEntryLogin, 2);
}

TEST_F(UserScreensTest, EditorWindowListAndKeyLine) {
  Keys({KeyDown});
  UntilKeysRunOut(UserEditor);
  ExpectSpans({
      {5, 12, "\xC9", kTitle},
      {5, 31, "\xB5 Edit Tarvelin.uid \xC6", kTitle},
      {21, 69, "\xBC", kTitle},
      {7, 31, "User entry ", kTitle},
      {7, 42, "  2", kNumber},
      {7, 45, " of ", kTitle},
      {7, 49, "  3", kNumber},
      {9, 20, kMask + "   " + kMask, kList},
      {10, 20, "Bob                    " + kMask, kBar},
      {11, 20, "Carol                  " + kMask, kList},
      {20, 13, " ", kTitle},
      {20, 14, "A", kPrompt},
      {20, 15, "dd new user  ", kTitle},
      {20, 28, "E", kPrompt},
      {20, 29, "dit selected user  ", kTitle},
      {20, 48, "D", kPrompt},
      {20, 49, "elete selected user", kTitle},
      {20, 68, " ", kTitle},
  });
}

TEST_F(UserScreensTest, EditorDialogsAskOnTheKeyLine) {
  // The same name and password again: refused, and the name is asked again.
  Type("aCarol\rCATS\r");
  UntilKeysRunOut(UserEditor);
  ExpectSpans({
      {20, 14, "Enter user name:", kPrompt},
      {20, 31, std::string(20, ' '), kField},
      {23, 25, "This name and password not valid", kMessage},
  });

  Keys({KeyEnd});
  Type("d");
  UntilKeysRunOut(UserEditor);
  ExpectSpans({
      {20, 13, std::string(19, ' '), kTitle},
      {20, 32, "Are you sure (", kTitle},
      {20, 46, "Y", kPrompt},
      {20, 47, "/", kTitle},
      {20, 48, "N", kPrompt},
      {20, 49, ") ?", kTitle},
  });

  Keys({KeyEnd});
  Type("ewrong\r");
  UntilKeysRunOut(UserEditor);
  ExpectSpans({
      {20, 14, "Enter password:", kPrompt},
      {20, 30, std::string(20, ' '), kField},
      {23, 25, "This name and password not valid", kMessage},
  });
}

TEST_F(UserScreensTest, EscRemovesTheEditorWindowAndTheAdministratorLineOnlyRings) {
  Type("eEdD");
  Keys({KeyEsc});
  UserEditor();
  EXPECT_EQ(terminal.bells, 4);
  ExpectBlank(5, 12, 21, 69, kUncovered);
  EXPECT_EQ(Read().size(), 3u);
}

TEST_F(UserScreensTest, EscAtAnyPromptAndNToTheQuestionLeaveTheFileAsItWas) {
  std::string before = ReadHostFile(HostFile());
  const std::string dialogs[] = {"a\x1b", "adave\r\x1b", "e\x1b", "esecret\r\x1b", "dn"};
  for (const std::string& dialog : dialogs) {
    Keys({KeyDown});
    Type(dialog);
    UntilKeysRunOut(UserEditor);
    EXPECT_EQ(ReadHostFile(HostFile()), before) << dialog;
    EXPECT_EQ(TextAt(20, 14, 12), "Add new user") << dialog;
    EXPECT_FALSE(HostFileExists(HostTemp())) << dialog;
  }
}

TEST_F(UserScreensTest, ANameAddedAgainWithAnotherPasswordIsTheNewLastEntry) {
  Type("aBob\rother\r");
  UntilKeysRunOut(UserEditor);
  EXPECT_EQ(Read().back(), (std::pair<std::string, std::string>{"bob", "other"}));
  ExpectSpans({
      {7, 42, "  4", kNumber},
      {7, 49, "  4", kNumber},
      {12, 20, "Bob                    " + kMask, kBar},
  });
}

TEST_F(UserScreensTest, ANewPasswordThatTheUserHasOrThatTheSameNameHoldsIsRefused) {
  Write({{"admin", "root pw"}, {"bob", "secret"}, {"Bob", "other"}});
  Keys({KeyDown});
  Type("esecret\rSecret\r");
  UntilKeysRunOut(UserEditor);
  ExpectSpans({{20, 14, "Enter new password:", kPrompt},
               {23, 25, "This name and password not valid", kMessage}});
  Keys({KeyDown});
  Type("esecret\rOTHER\r");
  UntilKeysRunOut(UserEditor);
  ExpectSpans({{23, 25, "This name and password not valid", kMessage}});
  Keys({KeyDown});
  Type("esecret\rnewer\r");
  Keys({KeyEsc});
  UserEditor();
  EXPECT_EQ(Read(), (PlainUsers{{"admin", "root pw"}, {"bob", "newer"}, {"bob", "other"}}));
}

// Two editors that added at once can leave more than 400 users: no more are added then either.
TEST_F(UserScreensTest, FromFourHundredUsersOnAddIsRefused) {
  for (int count : {400, 401}) {
    PlainUsers users = {{"admin", "root pw"}};
    for (int i = 2; i <= count; ++i) users.emplace_back("user" + std::to_string(i), "pw");
    Write(users);
    Type("a");
    UntilKeysRunOut(UserEditor);
    EXPECT_EQ(TextAt(20, 14, 12), "Add new user") << count;
  }
}

}  // namespace

namespace {

// Another member of the group than the user file's owner sees the list, and at A, E or D the
// refusal where the dialogs' refusals stand; the file stays as it was, even in a directory that
// would let him write it, as the site's directory did before.
TEST_F(UserScreensTest, AnotherAccountThanTheOwnerChangesNothing) {
  std::string unavailable = TestUsers::Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  TestUsers users;
  std::string group = users.AddGroup();
  TestUser ann = users.Add(group), bob = users.Add(group);
  gid_t gid = bob.gid;
  for (const char* directory : {".", "c"}) ASSERT_EQ(chmod(Host(directory).c_str(), 0755), 0);
  ASSERT_EQ(chown(Host("c/users").c_str(), ann.uid, gid), 0);
  ASSERT_EQ(chmod(Host("c/users").c_str(), 02770), 0);
  ASSERT_EQ(chown(HostFile().c_str(), ann.uid, gid), 0);
  ASSERT_EQ(chmod(HostFile().c_str(), 0660), 0);
  std::string before = ReadHostFile(HostFile());
  std::string refusal = "Only " + ann.name + " may change the user file";

  // The screen is read in the child, which has it: the answer comes back as the status.
  int status = AsUser(bob, 022, [&] {
    Type("a");
    Keys({KeyDown});
    Type("ed");
    try {
      UserEditor();
    } catch (const std::runtime_error&) {  // the keys ran out
    }
    if (TextAt(10, 20, 3) != "Bob") return 1;
    if (TextAt(23, 25, static_cast<int>(refusal.size())) != refusal) return 2;
    if (AttrAt(23, 25) != kMessage) return 3;
    if (TextAt(20, 14, 12) != "Add new user") return 4;  // no dialog was opened
    return terminal.bells == 0 ? 0 : 5;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadHostFile(HostFile()), before);
  EXPECT_FALSE(HostFileExists(HostTemp()));
}

}  // namespace
