// korvash on a real terminal: tmux runs it in an 80 x 25 pane.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/logger/korvash_site.h"
#include "tests/support/stale_clock_state.h"

namespace {

constexpr auto kScreenDeadline = std::chrono::seconds(60);
// Counts this process's panes; with the process id it gives each pane a socket name of its own.
int panes = 0;

// Each pane has its own tmux server, reached by its socket name, so killing the server in the
// destructor ends the shell that is still sleeping there and touches no other session.
class TmuxPane {
 public:
  // Runs the shell command in a detached session of a server of its own.
  explicit TmuxPane(const std::string& command)
      : socket_("tarvelin-test-" + std::to_string(getpid()) + "-" + std::to_string(++panes)) {
    Tmux({"new-session", "-d", "-x", "80", "-y", "25", command});
  }
  ~TmuxPane() { Tmux({"kill-server"}); }

  std::string Capture(bool withColours) const {
    if (withColours) return Tmux({"capture-pane", "-p", "-e"}).output;
    return Tmux({"capture-pane", "-p"}).output;
  }

  // The screen once text has appeared on it, or as it was at the deadline.
  std::string WaitFor(const std::string& text) const {
    auto deadline = std::chrono::steady_clock::now() + kScreenDeadline;
    std::string screen = Capture(false);
    // The deadline raises no failure here: the last screen goes back to the test, whose own
    // comparison then fails and prints it.
    while (screen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      screen = Capture(false);
    }
    return screen;
  }

 private:
  RunResult Tmux(std::vector<std::string> args) const {
    // The options must precede the tmux command. The empty configuration file keeps a user's own
    // settings from changing the screen, and -u makes tmux treat the terminal as UTF-8.
    args.insert(args.begin(), {TMUX_PROGRAM, "-u", "-L", socket_, "-f", "/dev/null"});
    return RunProcess(args, {"PATH=/usr/bin:/bin", "TERM=xterm-256color"});
  }
  std::string socket_;
};

// Whether a select-graphic-rendition sequence in text sets the background to blue (44).
bool SetsBlueBackground(std::string_view text) {
  for (size_t at = text.find("\x1b["); at != std::string_view::npos;
       at = text.find("\x1b[", at + 1)) {
    size_t end = text.find_first_not_of("0123456789;", at + 2);
    // Sequences that end in another letter than m, or are cut off by the end of the text, set no
    // colour.
    if (end == std::string_view::npos || text[end] != 'm') continue;
    // Semicolons at both ends let one search find 44 in any position without matching part of a
    // longer number: "1;44" becomes ";1;44;".
    std::string parameters = ";" + std::string(text.substr(at + 2, end - at - 2)) + ";";
    if (parameters.find(";44;") != std::string::npos) return true;
  }
  return false;
}

// The pane's command: lines of text, korvash under the faked clock, then a mark with its exit
// status.
std::string PaneCommand(const KorvashSite& site, const std::string& locale,
                        const std::string& args) {
  std::string command =
      "echo one; echo two; echo three; " + StaleClockStateCleared() + "env LC_ALL=" + locale;
  for (const std::string& variable : RunEnvironment(site.Drives())) {
    command += " '" + variable + "'";
  }
  // The variables go through env, so the shell's own echo and sleep run without the faked clock.
  // The sleep outlasts the 60-second deadline, since the session would close with its command and
  // leave nothing to capture.
  command += std::string(" LD_PRELOAD=") + FAKETIME_LIBRARY + " 'FAKETIME=" + kClock + "' " +
             site.Host("c/tarvelin/korvash") + " " + args + "; echo \"[done $?]\"; sleep 600";
  return command;
}

TEST(KorvashTerminal, SummaryStaysOnTheClearedScreen) {
  KorvashSite site;
  site.Session("09:15:00");
  TmuxPane pane(PaneCommand(site, "C.UTF-8", "/stop"));
  std::string screen = pane.WaitFor("[done 0]");
  std::string rule;
  for (int i = 0; i < 78; ++i) rule += "\u2500";
  std::string expected =
      "\n123.LOG updated at 11:40:30 as follows:      Thank you for using Tarvelin\n" + rule +
      "\nUser Name             Job#  Sub#  Time\n" + rule +
      "\nJohn Q Smith III      123  .2     02:25:30\n" + rule +
      "\n\u25A0 Tarvelin 1.80 \u25A0 AutoCAD Time Recording \u25A0\n\n[done 0]\n";
  // Only the start is compared, as empty rows follow. The leading newline shows that "one" is gone
  // from the top row. The heading has no padding here because tmux drops trailing blanks.
  EXPECT_EQ(screen.substr(0, expected.size()), expected) << screen;
}

TEST(KorvashTerminal, AsciiWhenTheLocaleIsNotUtf8) {
  KorvashSite site;
  site.Session("09:15:00");
  TmuxPane pane(PaneCommand(site, "C", "/stop"));
  std::string screen = pane.WaitFor("[done 0]");
  EXPECT_NE(screen.find("\n" + std::string(78, '-') + "\n"), std::string::npos) << screen;
}

TEST(KorvashTerminal, NoCommandWordLeavesTheCursorOnRowTwo) {
  KorvashSite site;
  TmuxPane pane(PaneCommand(site, "C.UTF-8", "/go"));
  std::string screen = pane.WaitFor("[done 0]");
  // The mark lands on row two and overwrites "two", while "one" and "three" remain: the screen was
  // not cleared.
  EXPECT_EQ(screen.substr(0, screen.find("\n\n")), "one\n[done 0]\nthree") << screen;
}

TEST(KorvashTerminal, MessagesOnWhiteOnBlue) {
  KorvashSite site;
  // Without a log= line the stop ends with status 1, which the awaited mark shows.
  site.Config("temp=c:\\temp\r\n");
  TmuxPane pane(PaneCommand(site, "C.UTF-8", "/stop"));
  std::string screen = pane.WaitFor("[done 1]");
  EXPECT_EQ(screen.substr(0, screen.find('\n')),
            "Cannot find log= setting within C:\\TARVELIN\\tarvelin.cfg")
      << screen;
  // Bright white on blue, from the terminal's own colour capabilities.
  std::string colours = pane.Capture(true);
  // Only the part before the message is searched, so the blue must be set ahead of the text.
  EXPECT_TRUE(SetsBlueBackground(colours.substr(0, colours.find("Cannot find")))) << colours;
}

}  // namespace
