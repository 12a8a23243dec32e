#include "session/foreground.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/whole_io.h"

extern char** environ;

namespace {

volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t runningPid = 0;
volatile sig_atomic_t passOn = 0;

struct sigaction givenInterrupt, givenQuit, givenHangUp, givenTerminate, givenPipe;

void OnEndSignal(int signal) {
  endSignal = signal;
  if (passOn && runningPid > 0) kill(runningPid, signal);
}

void Say(const char* a, const char* b, const char* c) {
  for (const char* part : {a, b, c, "\n"}) {
    if (WriteAll(STDERR_FILENO, part) != 0) return;
  }
}

// A terminal that hung up fails every request with EIO; what would be written there is lost
// anyway.
void LeaveLostTerminal() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    termios modes;
    if (tcgetattr(fd, &modes) == 0 || errno != EIO) continue;
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) continue;
    dup2(null, fd);
    close(null);
  }
}

// In the child: the dispositions and mask that the runner was given, then the program.
[[noreturn]] void StartProgram(const ForegroundProgram& program, char** argv,
                               const sigset_t& mask) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, program.ignoreInterrupts ? &ignore : &givenInterrupt, nullptr);
  sigaction(SIGQUIT, program.ignoreInterrupts ? &ignore : &givenQuit, nullptr);
  sigaction(SIGHUP, program.bookingLine ? &ignore : &givenHangUp, nullptr);
  sigaction(SIGPIPE, program.bookingLine ? &ignore : &givenPipe, nullptr);
  sigaction(SIGTERM, &givenTerminate, nullptr);
  if (program.bookingLine) LeaveLostTerminal();
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  const char* path = program.hostPath.c_str();
  if (!program.hostDirectory.empty() && chdir(program.hostDirectory.c_str()) != 0) {
    Say("tarvelin-session: cannot enter ", program.hostDirectory.c_str(), "");
    _exit(126);
  }
  execve(path, argv, environ);
  Say("tarvelin-session: cannot start ", path, (std::string(": ") + strerror(errno)).c_str());
  _exit(126);
}

// A program that made another process group the terminal's foreground (a job-control shell,
// a terminal program) leaves the runner in the background, where the logger could not write.
void TakeTerminalBack() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (!isatty(fd)) continue;
    pid_t group = getpgrp();
    if (tcgetpgrp(fd) == group || tcgetpgrp(fd) < 0) return;
    // From the background the change would stop the runner with SIGTTOU.
    sigset_t stop, given;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTTOU);
    sigprocmask(SIG_BLOCK, &stop, &given);
    tcsetpgrp(fd, group);
    sigprocmask(SIG_SETMASK, &given, nullptr);
    return;
  }
}

int Status(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 1;
}

}  // namespace

void CatchEndSignals() {
  // Ignored throughout, not only while a program runs: a Ctrl-C between the CAD program and
  // the logger must not end the runner either.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &givenInterrupt);
  sigaction(SIGQUIT, &ignore, &givenQuit);
  sigaction(SIGPIPE, &ignore, &givenPipe);
  struct sigaction caught {};
  caught.sa_handler = OnEndSignal;
  sigemptyset(&caught.sa_mask);
  sigaction(SIGHUP, &caught, &givenHangUp);
  sigaction(SIGTERM, &caught, &givenTerminate);
}

int EndSignal() {
  return endSignal;
}

int RunForeground(const ForegroundProgram& program) {
  std::vector<char*> argv;
  for (const std::string& argument : program.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  // The end signals wait until the program's id is known, so that they reach it.
  sigset_t ends, given;
  sigemptyset(&ends);
  sigaddset(&ends, SIGHUP);
  sigaddset(&ends, SIGTERM);
  sigprocmask(SIG_BLOCK, &ends, &given);

  pid_t pid = fork();
  if (pid == 0) StartProgram(program, argv.data(), given);
  int waitStatus = 0;
  if (pid > 0) {
    runningPid = pid;
    passOn = program.passOnEndSignals;
    sigprocmask(SIG_SETMASK, &given, nullptr);
    while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    runningPid = 0;
    TakeTerminalBack();
  } else {
    sigprocmask(SIG_SETMASK, &given, nullptr);
    Say("tarvelin-session: cannot start ", program.hostPath.c_str(), ": no process");
  }
  return pid > 0 ? Status(waitStatus) : 126;
}
