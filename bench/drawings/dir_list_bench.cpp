// Reading and sorting a directory of 998 drawings by size: ReadDirList and SortDirList in the
// process, against `ls -l --sort=size` and a plain readdir + stat + sort program, each run as a
// whole process on the same directory; once with 8.3 names and once with long names, which the
// listing shows by their aliases; then a directory of 5,000 (the list shows 998) against ls on
// it. Medians of many runs; the ratios are what to read.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/drawings/drawing_drive.h"
#include "bench/support/whole_run.h"
#include "launcher/dir_list.h"

extern char** environ;

namespace {

void RunProcess(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  std::string plain = std::filesystem::absolute(argv[0]).parent_path() / "plain_listing";
  double inProcess[2] = {};
  for (bool longNames : {false, true}) {
    std::string dir = MakeDrawingDrive("tarvelin-dir-bench", longNames);
    FileList list;
    ReadDirList(list);
    std::printf("%s: entries listed: %d (the root of drive C: no \"..\"), first %.12s\n",
                longNames ? "998 long names" : "998 8.3 names", list.count,
                list.entries[1].c_str());
    double ours = MedianMicroseconds(runs, [&] {
      ReadDirList(list);
      SortDirList(kSortSize, list.count, list);
    });
    double ls = MedianMicroseconds(runs, [&] { RunProcess({"ls", "-l", "--sort=size", dir}); });
    double plainProcess = MedianMicroseconds(runs, [&] { RunProcess({plain, dir}); });
    std::printf("ReadDirList + SortDirList by size, in process: %8.0f us\n", ours);
    std::printf("ls -l --sort=size, whole process:              %8.0f us\n", ls);
    std::printf("readdir + stat + sort program, whole process:  %8.0f us\n", plainProcess);
    std::printf("ratio to ls -l: %.2f (target at most 0.30); to the plain program: %.2f\n",
                ours / ls, ours / plainProcess);
    inProcess[longNames] = ours;
    std::filesystem::remove_all(dir);
  }
  std::printf("long names against 8.3 names, in process: %.2f (target at most 1.50)\n",
              inProcess[1] / inProcess[0]);

  std::string big = MakeDrawingDrive("tarvelin-dir-bench-5000", false, 5000);
  FileList list;
  double oursBig = MedianMicroseconds(runs, [&] {
    ReadDirList(list);
    SortDirList(kSortSize, list.count, list);
  });
  double lsBig = MedianMicroseconds(runs, [&] { RunProcess({"ls", "-l", "--sort=size", big}); });
  std::printf(
      "5,000 entries (%d listed): in process %8.0f us, ls -l %8.0f us, ratio %.2f "
      "(target at most 0.20)\n",
      list.count, oursBig, lsBig, oursBig / lsBig);
  std::filesystem::remove_all(big);
  return 0;
}
