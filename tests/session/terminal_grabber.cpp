// Stands in for a CAD program that takes the terminal for a process group of its own and
// leaves it so, as a job-control shell or a terminal program killed midway does.
#include <signal.h>
#include <unistd.h>

int main() {
  signal(SIGTTOU, SIG_IGN);
  if (setpgid(0, 0) != 0 || tcsetpgrp(STDIN_FILENO, getpgrp()) != 0) return 1;
  return 0;
}
