// tarvelin as a whole process on a pseudo-terminal of 80 x 25:
// - the time from its start to the job list of 400 jobs on screen, against the screen
//   toolkit's test program from its start to its title screen on screen;
// - the bytes written to the terminal for one Down key on the job list.
//   launcher_bench [runs]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/whole_run.h"
#include "launcher_site.h"

namespace {

using Clock = std::chrono::steady_clock;

// A program running on its own pseudo-terminal, its output read back.
class PtyProgram {
 public:
  PtyProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& directory) {
    winsize size = {25, 80, 0, 0};
    start_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~PtyProgram() {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
    close(master_);
  }
  // Reads until text has come after from (or the deadline); the time since the start.
  std::chrono::duration<double> WaitFor(const std::string& text, size_t from = 0) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (output_.find(text, from) == std::string::npos && Clock::now() < deadline) Read(100);
    return Clock::now() - start_;
  }
  // Reads until nothing more has come for quiet milliseconds; the bytes read.
  size_t Settle(int quietMs = 150) {
    size_t before = output_.size();
    while (Read(quietMs)) {
    }
    return output_.size() - before;
  }
  void Type(const std::string& bytes) {
    [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
  }
  const std::string& output() const { return output_; }

 private:
  bool Read(int timeoutMs) {
    pollfd fd = {master_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;
    char buffer[8192];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point start_;
  std::string output_;
};

std::vector<std::string> TerminalEnvironment(std::vector<std::string> env) {
  env.push_back("TERM=xterm-256color");
  env.push_back("LC_ALL=C.UTF-8");
  return env;
}

// The status line's count is the last thing the list screen draws.
const std::string kListShown = "400";

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  LauncherSite site(TARVELIN_PROGRAM);
  site.Jobs(400);
  std::vector<std::string> launcherEnv = TerminalEnvironment(site.Environment());
  std::vector<std::string> launcherArgv = {site.Host("c/tarvelin/tarvelin")};

  std::vector<double> launcher, demo, launcherTitle, demoFirst;
  for (int run = 0; run < runs; ++run) {
    {
      PtyProgram program(launcherArgv, launcherEnv, site.Host("c"));
      size_t title = program.output().size();
      launcherTitle.push_back(program.WaitFor("Tarvelin 1.80").count());
      program.WaitFor("Job entry");
      launcher.push_back(
          program.WaitFor(kListShown, program.output().find("Job entry", title)).count());
    }
    {
      PtyProgram program({SCREEN_DEMO}, TerminalEnvironment({}), "");
      demoFirst.push_back(program.WaitFor("Tarvelin 1.80").count());
      // The top frame line ends the title screen's first row: "╞═╗".
      demo.push_back(program.WaitFor("\xE2\x95\x9E\xE2\x95\x90\xE2\x95\x97").count());
    }
  }

  // One Down key at a time on the first page: the bar moves one row and the status line's
  // number changes.
  PtyProgram program(launcherArgv, launcherEnv, site.Host("c"));
  program.WaitFor("Job entry");
  program.WaitFor(kListShown, program.output().find("Job entry"));
  program.Settle();
  std::vector<double> downBytes, scrollBytes;
  for (int i = 0; i < 9; ++i) {
    program.Type("\x1b[B");
    downBytes.push_back(static_cast<double>(program.Settle()));
  }
  for (int i = 0; i < 5; ++i) {
    program.Type("\x1b[B");
    scrollBytes.push_back(static_cast<double>(program.Settle()));
  }

  double launcherMs = Median(launcher) * 1000, demoMs = Median(demo) * 1000;
  std::printf("start to the job list of 400 jobs: %.2f ms (median of %d)\n", launcherMs, runs);
  std::printf("screen_demo start to its title screen: %.2f ms (median of %d)\n", demoMs, runs);
  std::printf("ratio: %.2f\n", launcherMs / demoMs);
  // Where the time goes: the first frame of each program (the demo's first frame waits for the
  // first paced step of its window's grow animation).
  std::printf("first frame with the title line: tarvelin %.2f ms, screen_demo %.2f ms\n",
              Median(launcherTitle) * 1000, Median(demoFirst) * 1000);
  std::printf("bytes for one Down key (bar move): median %.0f, max %.0f\n", Median(downBytes),
              *std::max_element(downBytes.begin(), downBytes.end()));
  std::printf("bytes for one Down key that scrolls the list: median %.0f\n", Median(scrollBytes));
  return 0;
}
