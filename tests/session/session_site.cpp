/*
 * Builds a throwaway drive C for the session runner and runs the runner there under a
 * pseudo-terminal. The constructor lays out directories, copies in the runner, and places shell
 * scripts that stand for the launcher and the programs. Run builds an environment, forks the
 * runner, and polls it until it ends or 30 seconds pass. The scripts append lines to one record
 * file, which Run watches to time a signal and Records returns to the test.
 */
#include "tests/session/session_site.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// Stands in for the launcher: notes its run, writes the batch file it is given (after a pause,
// as a user takes time to choose) and the DOS state of a chosen job, and ends with FAKE_STATUS.
constexpr const char* kLauncher = R"sh(#!/bin/sh
printf 'tarvelin|%s|%s\n' "$TARVELIN_DOS_STATE" "$TARVELIN_DRIVES" >> "$RECORD"
if [ -n "$FAKE_BATCH" ]; then sleep 0.05; cat "$FAKE_BATCH" > "$FAKE_TEMP_HOST/loadacad.bat"; fi
if [ -n "$FAKE_OWNER" ]; then chown "$FAKE_OWNER" "$FAKE_TEMP_HOST/loadacad.bat"; fi
printf 'current=C\nC=\\JOBS\\J1\n' > "$TARVELIN_DOS_STATE"
exit ${FAKE_STATUS:-0}
)sh";

// LABEL is replaced when the script is installed, so a label acad.exe run with /x in /srv/c notes
// "acad.exe|/srv/c|/x". The exec puts sleep in the shell's place, so a signal to that process
// reaches the sleep directly.
constexpr const char* kRecorder = R"sh(#!/bin/sh
printf '%s|%s|%s\n' LABEL "$(pwd -P)" "$*" >> "$RECORD"
if [ "$HOLD" = "LABEL" ]; then exec sleep ${HOLD_SECONDS:-30}; fi
if [ -f "$0.status" ]; then exit $(cat "$0.status"); fi
exit 0
)sh";

void MakeProgram(const std::string& path, const std::string& text) {
  WriteHostFile(path, text);
  chmod(path.c_str(), 0755);
}

}  // namespace

SessionSite::SessionSite() {
  site_.Directories({"c/tarvelin", "c/tmp", "c/jobs/j1", "c/acad", "bin", "state", "tmp"});
  site_.Install(TARVELIN_SESSION, "c/tarvelin", "tarvelin-session");
  MakeProgram(Host("c/tarvelin/tarvelin"), kLauncher);
  SetConfig("temp=c:\\tmp\r\n");
  AddRecorder("c/acad/acad.exe");
  AddRecorder("c/tarvelin/korvash");
}

void SessionSite::SetConfig(const std::string& config) const {
  site_.Config("c/tarvelin", config);
}

void SessionSite::AddRecorder(const std::string& relative, const std::string& label) const {
  std::string text = kRecorder;
  std::string name = label.empty() ? relative.substr(relative.rfind('/') + 1) : label;
  // The search restarts at the beginning each time, so the label must not itself contain LABEL or
  // the loop would never end.
  for (size_t at; (at = text.find("LABEL")) != std::string::npos;) text.replace(at, 5, name);
  MakeProgram(Host(relative), text);
}

// Later assignments win: the inherited environment first, then the site's own values, then those
// given to Set. Entries split at the first '=', so TARVELIN_DRIVES=C=/srv/c keeps C=/srv/c as its
// value.
std::vector<std::string> SessionSite::Environment() const {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    env[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
  }
  // Values inherited from the caller's own session must not leak into the run.
  env.erase("TARVELIN_DOS_STATE");
  env.erase("XDG_RUNTIME_DIR");
  env["TARVELIN_DRIVES"] = site_.Drives("C");
  env["XDG_STATE_HOME"] = Host("state");
  env["TMPDIR"] = Host("tmp");
  env["RECORD"] = Host("record");
  env["FAKE_TEMP_HOST"] = Host("c/tmp");
  env["PATH"] = Host("bin") + ":/usr/bin:/bin";
  if (!launcherBatch_.empty()) {
    WriteHostFile(Host("batch-to-write"), launcherBatch_);
    env["FAKE_BATCH"] = Host("batch-to-write");
  }
  for (const std::string& entry : environment_) {
    env[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

RunnerResult SessionSite::Run(const std::string& waitFor, int signal, bool toGroup) const {
  std::vector<std::string> entries = Environment();
  // The pointers lead into the strings of entries, which must stay alive and unchanged until
  // execve has used them.
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string runner = Host("c/tarvelin/tarvelin-session");
  std::string errors = Host("errors");

  // The runner wants a terminal on standard input and output: a pseudo-terminal, raw so that
  // what comes out of it reads as written, and never the runner's controlling terminal.
  int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Without a terminal the result keeps its defaults, status -1 and no text.
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return {};
  std::string screen = ptsname(terminal);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int side = open(screen.c_str(), O_RDWR | O_NOCTTY);
    termios modes{};
    tcgetattr(side, &modes);
    cfmakeraw(&modes);
    tcsetattr(side, TCSANOW, &modes);
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(side, STDIN_FILENO);
    dup2(side, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    char* argv[] = {runner.data(), nullptr};
    execve(runner.c_str(), argv, envp.data());
    _exit(126);
  }
  // Parent and child both set the group, so it exists whichever runs first, and a later kill of
  // -pid finds it.
  setpgid(pid, pid);
  // What the runner and its programs write to the terminal is kept after standard error.
  std::string shown;
  auto drain = [&] {
    char buffer[4096];
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
  };
  // A read with nothing waiting must return at once, or drain would stall the loop that checks for
  // exit and the deadline.
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  RunnerResult result;
  // With nothing to wait for, the signal counts as already sent, and none goes out.
  bool signalled = waitFor.empty();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int waitStatus = 0;
  while (waitpid(pid, &waitStatus, WNOHANG) == 0) {
    // Reading during the run keeps a talkative program from blocking on a full terminal buffer.
    drain();
    if (std::chrono::steady_clock::now() > deadline) {
      // On a timeout the whole group is killed, so programs still in it end too; the status stays
      // -1.
      kill(-pid, SIGKILL);
      waitpid(pid, &waitStatus, 0);
      close(terminal);
      return result;
    }
    if (!signalled) {
      // The record file grows over all runs of a site, so a line from an earlier run can match
      // waitFor too.
      for (const std::string& record : Records()) {
        if (record.starts_with(waitFor)) signalled = true;
      }
      if (signalled) kill(toGroup ? -pid : pid, signal);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Picks up what was written between the last poll and the exit.
  drain();
  close(terminal);
  // As in a shell, death by signal gives 128 plus its number: SIGTERM, 15, becomes 143.
  result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  result.errors = ReadHostFile(errors) + shown;
  return result;
}

std::vector<std::string> SessionSite::Records() const {
  std::vector<std::string> records;
  if (!HostFileExists(Host("record"))) return records;
  std::istringstream in(ReadHostFile(Host("record")));
  for (std::string line; std::getline(in, line);) records.push_back(line);
  return records;
}
