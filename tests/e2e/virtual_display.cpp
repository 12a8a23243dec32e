/*
 * Gives a test an X display of its own by running Xvfb as a child process. The constructor returns
 * only after the server has reported its display number through a pipe, and throws if none
 * arrives. That number names the display for each xdotool command, and window searches are
 * repeated until a match or the deadline. The destructor ends the server.
 */
#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kServerStart{20};
constexpr std::chrono::seconds kEnding{5};

// Ends a process: SIGTERM, then SIGKILL when it has not ended by the deadline.
void End(pid_t pid) {
  // A failed fork leaves -1 here, and kill with -1 would signal every process the user may reach.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  auto deadline = Clock::now() + kEnding;
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed process, so that no zombie stays behind.
      waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Reads the display number that Xvfb writes once it listens.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  auto deadline = Clock::now() + kServerStart;
  // The number may arrive in pieces; the newline shows that it is complete.
  while (number.empty() || number.back() != '\n') {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return "";
    pollfd input{fd, POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(left.count())) <= 0) continue;
    char bytes[16];
    ssize_t n = read(fd, bytes, sizeof bytes);
    // End of file means the server ended without a number, so the caller learns of it at once and
    // not after the full wait.
    if (n <= 0) return "";
    number.append(bytes, static_cast<size_t>(n));
  }
  number.pop_back();
  return number;
}

}  // namespace

bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

VirtualDisplay::VirtualDisplay() {
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
  server_ = fork();
  if (server_ == 0) {
    // In a group of its own the server does not get a Ctrl-C typed at the test's terminal.
    setpgid(0, 0);
    // A test killed at its timeout takes its display with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(ready[1], 3);
    // The pipe may already sit on descriptor 3, and closing it then would take away the end Xvfb
    // is to write to.
    if (ready[0] != 3) close(ready[0]);
    if (ready[1] != 3) close(ready[1]);
    int quiet = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(quiet, fd);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    // Leaves without running the exit handlers or flushing the buffers copied from the test.
    _exit(127);
  }
  // Needed for the end of file in ReadDisplayNumber: the pipe ends only when no writer is left.
  close(ready[1]);
  std::string number = server_ > 0 ? ReadDisplayNumber(ready[0]) : "";
  close(ready[0]);
  if (number.empty()) {
    End(server_);
    throw std::runtime_error("Xvfb did not start");
  }
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  End(server_);  // its clients lose their display and end with it
}

std::string VirtualDisplay::Xdotool(const std::string& arguments) {
  // The limit of 10 seconds keeps a hanging xdotool from holding up the test; a failure shows as
  // empty output.
  std::string command = "DISPLAY=" + name_ + " timeout 10 xdotool " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

bool VirtualDisplay::HasWindow(const std::string& pattern) {
  return !Xdotool("search --name '" + pattern + "'").empty();
}

std::optional<std::string> VirtualDisplay::WaitForWindow(const std::string& pattern,
                                                         std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    std::string found = Xdotool("search --name '" + pattern + "'");
    // xdotool prints one window to a line, and the first match is taken.
    if (!found.empty()) return found.substr(0, found.find('\n'));
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

pid_t VirtualDisplay::WindowPid(const std::string& window) {
  // Empty output, as for a window that is gone, gives 0.
  return std::atoi(Xdotool("getwindowpid " + window).c_str());
}

void VirtualDisplay::SendKeys(const std::string& window, const std::string& keys) {
  Xdotool("key --window " + window + " " + keys);
}
