// The whole road of one session as a process on a pseudo-terminal of 80 x 25: tarvelin-session
// starts the launcher, which takes the keys already typed (Enter on the first job, Down, Down
// and Enter on HOUSE.DWG), the CAD stand-in (at 0 s) and korvash, which books the session; four
// programs. Against the floor (road_floor.sh: four programs, the session record written and
// flushed with its directory, the batch file read) and a shell script that only starts four
// programs, on the same terminal. Runs alternate, the three in turn.
//   road_bench [pairs]
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/whole_run.h"
#include "road_site.h"
#include "util/strings.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
  double wallMs;
  double cpuMs;  // user and system, of the program and the programs it waited for
};

// Wall time of argv from its start to its end on a fresh pseudo-terminal whose input already
// holds keys, and its processor time; the output is read away as a terminal would. Negative
// times when it failed.
Timing RunOnPty(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& directory, const std::string& keys) {
  winsize size = {25, 80, 0, 0};
  int master = -1;
  auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (!keys.empty()) [[maybe_unused]]
    ssize_t n = write(master, keys.data(), keys.size());
  char buffer[8192];
  pollfd fd = {master, POLLIN, 0};
  int status = 0;
  for (;;) {
    if (poll(&fd, 1, 10'000) <= 0) break;
    if (read(master, buffer, sizeof buffer) <= 0) break;
  }
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  close(master);
  auto millis = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  double cpu = millis(usage.ru_utime) + millis(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, -1};
  return {ms, cpu};
}

void Print(const char* what, std::vector<double> values) {
  auto [low, high] = std::minmax_element(values.begin(), values.end());
  std::printf("%-44s median %7.2f ms  (%.2f-%.2f)\n", what, Median(values), *low, *high);
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = argc > 1 ? std::atoi(argv[1]) : 21;
  RoadSite site;
  std::vector<std::string> env = {"TERM=xterm-256color",
                                  "LC_ALL=C.UTF-8",
                                  "TARVELIN_DRIVES=" + STRIP2(ReadHostFile(site.Host("drives"))),
                                  "XDG_STATE_HOME=" + site.Host("state"),
                                  "NETUSER=john smith",
                                  "TARVELIN_CAD_SECONDS=0"};
  unsetenv("TARVELIN_DOS_STATE");
  std::vector<std::string> road = {site.Host("c/tarvelin/tarvelin-session")};
  const std::string keys = "\r\x1b[B\x1b[B\r";
  std::string script = site.Host("four.sh");
  WriteHostFile(script, "#!/bin/sh\n/bin/true\n/bin/true\n/bin/true\n/bin/true\n");
  std::vector<std::string> shell = {"/bin/sh", script};
  std::string floorDir = site.Host("floor");
  std::filesystem::create_directories(floorDir);
  WriteHostFile(floorDir + "/LOADACAD.BAT", "C:\\ACAD\\ACAD.EXE HOUSE\r\nKORVASH /STOP\r\n");
  std::vector<std::string> floor = {"/bin/sh", FLOOR_SCRIPT, floorDir, floorDir + "/LOADACAD.BAT"};

  std::vector<double> roadMs, floorMs, shellMs, ratios, roadCpu, floorCpu, shellCpu, cpuRatios;
  for (int i = 0; i < pairs; ++i) {
    Timing r = RunOnPty(road, env, site.Host("c"), keys);
    Timing f = RunOnPty(floor, env, site.Host("c"), "");
    Timing s = RunOnPty(shell, env, site.Host("c"), "");
    if (r.wallMs < 0 || f.wallMs < 0 || s.wallMs < 0) {
      std::fprintf(stderr, "a run failed (road %.1f, floor %.1f, shell %.1f)\n", r.wallMs, f.wallMs,
                   s.wallMs);
      return 1;
    }
    roadMs.push_back(r.wallMs);
    floorMs.push_back(f.wallMs);
    shellMs.push_back(s.wallMs);
    ratios.push_back(r.wallMs / f.wallMs);
    roadCpu.push_back(r.cpuMs);
    floorCpu.push_back(f.cpuMs);
    shellCpu.push_back(s.cpuMs);
    cpuRatios.push_back(r.cpuMs / f.cpuMs);
  }
  Print("tarvelin-session road (4 programs), wall", roadMs);
  Print("floor (road_floor.sh), wall", floorMs);
  Print("shell script starting 4 programs, wall", shellMs);
  Print("tarvelin-session road, processor time", roadCpu);
  Print("floor, processor time", floorCpu);
  Print("shell script, processor time", shellCpu);
  for (auto [what, values] :
       {std::pair{"wall", &ratios}, std::pair{"processor time", &cpuRatios}}) {
    auto [low, high] = std::minmax_element(values->begin(), values->end());
    std::printf("road to floor, %s: median %.2f (%.2f-%.2f), target at most 1.6 (wall)\n", what,
                Median(*values), *low, *high);
  }
  return 0;
}
