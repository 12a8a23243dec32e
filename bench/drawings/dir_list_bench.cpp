// Reading and sorting a directory of 998 drawings by size: ReadDirList and SortDirList in the
// process, against `ls -l --sort=size` and a plain readdir + stat + sort program, each run as a
// whole process on the same directory. Medians of many runs; the ratios are what to read.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "launcher/dir_list.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_state.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MedianMicroseconds(int runs, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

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

// 998 drawings of random sizes and dates.
std::string MakeDirectory() {
  std::string root = std::filesystem::temp_directory_path() / "tarvelin-dir-bench-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) std::exit(1);
  std::mt19937 random(998);
  for (int i = 0; i < kMaxDirEntries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/D%05d.DWG", i);
    std::string path = root + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || ftruncate(fd, random() % 5000000) != 0) std::exit(1);
    timespec times[2] = {{static_cast<time_t>(400000000 + random() % 1000000000), 0}};
    times[1] = times[0];
    futimens(fd, times);
    close(fd);
  }
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  std::string plain = std::filesystem::absolute(argv[0]).parent_path() / "plain_listing";
  std::string dir = MakeDirectory();
  setenv("TARVELIN_DRIVES", ("C=" + dir).c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");
  dos::ReloadState();
  dos::ChangeDirectory("C:\\");

  FileList list;
  ReadDirList(list);
  std::printf("entries listed: %d (the root of drive C: no \"..\")\n", list.count);
  double ours = MedianMicroseconds(runs, [&] {
    ReadDirList(list);
    SortDirList(kSortSize, list.count, list);
  });
  double ls = MedianMicroseconds(runs, [&] { RunProcess({"ls", "-l", "--sort=size", dir}); });
  double plainProcess = MedianMicroseconds(runs, [&] { RunProcess({plain, dir}); });
  std::printf("ReadDirList + SortDirList by size, in process: %8.0f us\n", ours);
  std::printf("ls -l --sort=size, whole process:              %8.0f us\n", ls);
  std::printf("readdir + stat + sort program, whole process:  %8.0f us\n", plainProcess);
  std::printf("ratio to ls -l: %.2f (target at most 0.60); to the plain program: %.2f\n", ours / ls,
              ours / plainProcess);
  std::filesystem::remove_all(dir);
  return 0;
}
