/*
 * Builds a throwaway site of drives and runs the real program in it under a faked clock, handing
 * back exit status and both output streams. The constructor lays out directories, program and
 * configuration; a test may then replace the configuration or write a session record before it
 * calls Run. Run wraps the program in a shell and env command, pairs it with an environment
 * derived from the drive map, and RunProcess spawns, drains and reaps the child. The free
 * functions also work alone, so a test can add a variable or prefix the command. Files on the site
 * carry state from one run to the next.
 */
#include "tests/logger/korvash_site.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "shared/banner.h"
#include "tests/support/stale_clock_state.h"

namespace {

constexpr auto kRunDeadline = std::chrono::seconds(60);

// The pointers lead into the strings of texts, so texts must outlive the result and stay
// unchanged. The closing null is what ends an argument or environment vector for posix_spawn.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both pipes to their ends, or until the deadline.
bool Drain(int out, int err, RunResult& result) {
  auto deadline = std::chrono::steady_clock::now() + kRunDeadline;
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.errors};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The remainder is cut to whole milliseconds, so less than one counts as expired. What was
    // read until then stays in result.
    if (left.count() <= 0) return false;
    // A poll broken off by a signal comes back here, and the time left is worked out afresh, so
    // interruptions cannot stretch the deadline.
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        // End of file or a read error retires this pipe: poll ignores negative descriptors, and
        // the loop ends once both are retired.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

}  // namespace

// Beside the first drive's directory: the T: that a run outside a session makes for itself.
std::string StateHomeOf(const std::string& drives) {
  // Takes the path between "C=" and the first semicolon: "C=/x/c;F=/x/f" gives /x/c and so
  // /x/state. With a single drive the count is far too large and substr stops at the end of the
  // string.
  std::string root = drives.substr(2, drives.find(';') - 2);
  return root.substr(0, root.rfind('/')) + "/state";
}

std::vector<std::string> RunEnvironment(const std::string& drives) {
  // This is the whole environment of the child, nothing is inherited from the test. UTC makes the
  // faked time and the program's local time the same.
  return {"TARVELIN_DRIVES=" + drives, "XDG_STATE_HOME=" + StateHomeOf(drives), "TZ=UTC",
          "DONT_FAKE_MONOTONIC=1",
          // The faked clock is preloaded ahead of the sanitizer runtime.
          "ASAN_OPTIONS=verify_asan_link_order=0", "PATH=/usr/bin:/bin"};
}

std::vector<std::string> FakedClockCommand(const std::string& program,
                                           const std::vector<std::string>& args,
                                           std::string_view clock) {
  // libfaketime preloaded through env, which then becomes the program, after a shell has
  // cleared what a killed run left behind under the id that they all keep.
  std::vector<std::string> argv = {"/bin/sh",
                                   "-c",
                                   std::string(kClearStaleClockState) + "exec \"$@\"",
                                   "sh",
                                   "/usr/bin/env",
                                   "LD_PRELOAD=" FAKETIME_LIBRARY,
                                   "FAKETIME=" + std::string(clock),
                                   program};
  // The "sh" before env becomes $0, so "$@" starts at env and ends with these arguments, which
  // reach the program without being parsed by the shell.
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

RunResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int out[2], err[2];
  // Close-on-exec keeps the pipe's own descriptors out of the program; the copies that dup2 puts
  // on 1 and 2 do stay open there.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid;
  int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(),
                            Pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write ends before draining, or the pipes would never report their
  // end and each run would last until the deadline.
  close(out[1]);
  close(err[1]);
  RunResult result{-1, "", ""};
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  // Draining comes before waiting, since a child that fills a pipe blocks until somebody reads it.
  bool ended = Drain(out[0], err[0], result);
  close(out[0]);
  close(err[0]);
  // The shell and env replace themselves by exec, so pid is the program itself by now. The waitpid
  // below then reaps it in either case.
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (ended) {
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result;
}

std::string SessionBytes(std::string_view startingTime, std::string_view subNumber,
                         std::string_view jobNumber) {
  // The starting time comes last, so with an eight-character time the record's final ten bytes are
  // the time and its line end.
  return std::string(ProductBanner) + "\r\n" + std::string(80, '\xC4') + "\r\n" +
         "User Name=John Q Smith III    \r\n"
         "Job Description=House extension, Main Street     \r\n"
         "Job#=" +
         std::string(jobNumber) + "\r\n" + "Sub#=" + std::string(subNumber) + "\r\n" +
         "File Selected=house.dwg\r\n"
         "Starting Time=" +
         std::string(startingTime) + "\r\n";
}

KorvashSite::KorvashSite() {
  // state/tarvelin/temp: the T: that a run by hand makes itself, there from the start.
  site_.Directories({"c/tarvelin", "c/temp", "f/logs", "state/tarvelin/temp"});
  site_.Install(KORVASH_PROGRAM, "c/tarvelin", "korvash");
  Config("temp=c:\\temp\r\nlog=f:\\logs\r\n");
}

std::string KorvashSite::Drives() const {
  return site_.Drives("CF");
}

void KorvashSite::Config(std::string_view lines) const {
  site_.Config("c/tarvelin", lines);
}

void KorvashSite::Session(std::string_view startingTime, std::string_view subNumber) const {
  WriteHostFile(SessionFile(), SessionBytes(startingTime, subNumber));
}

RunResult KorvashSite::Run(const std::vector<std::string>& args, std::string_view clock) const {
  // The program is started by its host path, while the drive map tells it which DOS drive that
  // path lies on.
  return RunProcess(FakedClockCommand(Host("c/tarvelin/korvash"), args, clock),
                    RunEnvironment(Drives()));
}

RunResult KorvashSite::RunWithDrives(const std::vector<std::string>& args,
                                     const std::string& drives) const {
  return RunProcess(FakedClockCommand(Host("c/tarvelin/korvash"), args, kClock),
                    RunEnvironment(drives));
}
