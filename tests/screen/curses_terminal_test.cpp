// The curses side of the seam on a pseudo-terminal: what it sends and what it reads.
#include "screen/curses_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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

// The status of a child, killed when it has not ended by the deadline.
int WaitStatus(pid_t pid, std::chrono::seconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

// A program that waits for a key on the terminal, with the end signals blocked as a parent may
// have left them, in the child of a fork.
[[noreturn]] void WaitForAKey(int master, int slave, int ready) {
  close(master);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGHUP);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  if (OpenProgramTerminal() == nullptr) _exit(90);
  [[maybe_unused]] ssize_t n = write(ready, "r", 1);
  for (;;) WaitKeyUpper();
}

// Starts that program and returns once it waits (its process id), or -1.
pid_t StartWaitingProgram(int master, int slave) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) WaitForAKey(master, slave, ready[1]);
  close(ready[1]);
  char sign = 0;
  bool waiting = read(ready[0], &sign, 1) == 1;
  close(ready[0]);
  return pid > 0 && waiting ? pid : -1;
}

TEST_F(PtyTest, ATerminalThatGoesAwayEndsTheProgramAsAHangUp) {
  setenv("TERM", "xterm-256color", 1);
  pid_t pid = StartWaitingProgram(master_, slave_);
  ASSERT_GT(pid, 0);
  Sent();
  close(slave_);
  close(master_);
  slave_ = master_ = -1;
  int status = WaitStatus(pid, std::chrono::seconds(20));
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

// The times the process went to sleep in a system call and was woken: its voluntary context
// switches.
long Wakeups(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string name;
    long count = -1;
    if (fields >> name >> count && name == "voluntary_ctxt_switches:") return count;
  }
  return -1;
}

// A screen waiting for a key sleeps until something happens: no timer wakes it, while a
// resize still does at once.
TEST_F(PtyTest, AnIdleScreenDoesNotWakeUntilSomethingHappens) {
  setenv("TERM", "xterm-256color", 1);
  pid_t pid = StartWaitingProgram(master_, slave_);
  ASSERT_GT(pid, 0);
  Sent();
  long before = Wakeups(pid);
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_LE(Wakeups(pid) - before, 1);

  winsize size = {25, 90, 0, 0};
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  kill(pid, SIGWINCH);
  std::string redrawn;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (redrawn.empty() && std::chrono::steady_clock::now() < deadline) redrawn = Sent();
  EXPECT_FALSE(redrawn.empty());
  kill(pid, SIGTERM);
  int status = WaitStatus(pid, std::chrono::seconds(20));
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
