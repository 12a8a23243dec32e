/*
 * Carries SIGWINCH from the handler to ordinary code through a flag and a pipe, which WatchResizes
 * makes before it installs the handler.
 */
#include "screen/resize_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

volatile sig_atomic_t resizePending = 0;
int resizePipe[2] = {-1, -1};

void OnResize(int) {
  resizePending = 1;
  char byte = 0;
  [[maybe_unused]] ssize_t n = write(resizePipe[1], &byte, 1);
}

}  // namespace

void WatchResizes() {
  if (resizePipe[0] >= 0) return;
  // Non-blocking, so a full pipe cannot hang the handler and the emptying read ends once no bytes
  // are left.
  if (pipe2(resizePipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
  struct sigaction action = {};
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
}

int ResizeWakeFd() {
  return resizePipe[0];
}

bool TakeResize() {
  if (!resizePending) return false;
  // Cleared before the pipe is emptied: a signal arriving meanwhile raises the flag again for the
  // next call.
  resizePending = 0;
  char bytes[64];
  while (read(resizePipe[0], bytes, sizeof bytes) > 0) {
  }
  return true;
}
