// The curses side of the seam on a pseudo-terminal: what it sends and what it reads.
#include "screen/curses_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_state.h"
#include "screen/windows.h"

namespace {

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size = {25, 80, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
  }
  void TearDown() override {
    AttachTerminal(nullptr);
    close(slave_);
    close(master_);
  }
  // Everything the terminal side has sent so far.
  std::string Sent() {
    std::string bytes;
    char buffer[4096];
    pollfd fd = {master_, POLLIN, 0};
    while (poll(&fd, 1, 50) > 0) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int master_ = -1;
  int slave_ = -1;
};

TEST_F(PtyTest, NeverSwitchesToTheAlternateScreen) {
  for (const char* term : {"xterm-256color", "screen", "tmux-256color", "rxvt-unicode-256color"}) {
    std::unique_ptr<CursesTerminal> terminal = CursesTerminal::Open(slave_, slave_, term);
    ASSERT_NE(terminal, nullptr) << term;
    AttachTerminal(terminal.get());
    WINDMAN(2, 2, 24, 79, 2, 14, 1, 0, 0, 14, "", 0, 0);
    FlushScreen();
    terminal->Close();
    std::string sent = Sent();
    EXPECT_NE(sent.find("\xE2\x95\x94"), std::string::npos) << term;  // the frame's corner
    for (const char* alternate : {"\x1b[?1049", "\x1b[?47", "\x1b[?1047"}) {
      EXPECT_EQ(sent.find(alternate), std::string::npos) << term;
    }
  }
}

TEST_F(PtyTest, ReadsKeysAndALoneEsc) {
  std::unique_ptr<CursesTerminal> terminal = CursesTerminal::Open(slave_, slave_, "xterm-256color");
  ASSERT_NE(terminal, nullptr);
  AttachTerminal(terminal.get());
  Type("a\x1b[6~\x7f\x1b");
  const std::string expected[] = {"a", KeyPgDn, "\b", KeyEsc};
  for (const std::string& key : expected) {
    std::string got;
    while (got.empty()) got = ReadKey();
    EXPECT_EQ(got, key);
  }
  terminal->Close();
}

TEST_F(PtyTest, LeavesTheCursorShownWhereTheModelHadIt) {
  std::unique_ptr<CursesTerminal> terminal = CursesTerminal::Open(slave_, slave_, "xterm-256color");
  ASSERT_NE(terminal, nullptr);
  AttachTerminal(terminal.get());
  LocateCursor(3, 1);
  SetCursorShown(false);
  FlushScreen();
  Sent();
  terminal->Close();
  std::string sent = Sent();
  EXPECT_NE(sent.find("\x1b[?25h"), std::string::npos);
  ASSERT_GE(sent.size(), 6u);
  EXPECT_EQ(sent.substr(sent.size() - 6), "\x1b[3;1H");
}

TEST_F(PtyTest, TheBellReachesTheTerminal) {
  std::unique_ptr<CursesTerminal> terminal = CursesTerminal::Open(slave_, slave_, "xterm-256color");
  ASSERT_NE(terminal, nullptr);
  AttachTerminal(terminal.get());
  FlushScreen();
  Sent();
  PrintText("\a");
  EXPECT_EQ(Sent(), "\a");
  terminal->Close();
}

}  // namespace
