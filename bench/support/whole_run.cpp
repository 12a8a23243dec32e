/*
 * Times child processes and in-process calls on the steady clock and reduces repeated timings to a
 * median. A child that cannot start or fails ends the whole benchmark, so a returned WholeRun
 * comes from an accepted exit.
 */
#include "bench/support/whole_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The pointers borrow the strings' storage, so texts must outlive their use; the closing null ends
// the argument list.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

WholeRun TimedRun(const std::vector<std::string>& argv, int highestExitCode) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(), environ) != 0) {
    std::perror(argv[0].c_str());
    std::exit(1);
  }
  int status = 0;
  WholeRun run{};
  // Unlike waitpid, wait4 also fills in the resource usage of this child.
  wait4(pid, &status, 0, &run.usage);
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  // A child killed by a signal fails here whatever highestExitCode is.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > highestExitCode) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    std::exit(1);
  }
  run.microseconds = std::chrono::duration<double, std::micro>(end - start).count();
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // An even count gives the upper middle value: 1, 2, 3, 4 takes index 2, so 3. values must not be
  // empty.
  return values[values.size() / 2];
}

double MedianMicroseconds(int runs, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    body();
    times.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  return Median(std::move(times));
}
