// Whole runs of korvash /lunch with the journal off and on, interleaved, so that the difference
// is what the journal adds to a booking as a process: with the launcher's chosen file beside the
// session record, as in a session, and without it, as korvash run by hand finds it. /lunch keeps
// its session record, so the runs need nothing put back.
// Usage: bench_korvash_journal [runs] [--cpu N]
#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/whole_run.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A site per configuration: its own program directory, session record and log directory.
std::string MakeSite(const std::string& root, const std::string& name, const std::string& extra,
                     bool chosenFile = false) {
  std::string base = root + "/" + name;
  fs::create_directories(base + "/prog/temp");
  fs::create_directories(base + "/logs");
  fs::copy_file(KORVASH_PROGRAM, base + "/prog/korvash");
  WriteFile(base + "/prog/tarvelin.cfg", "temp=c:\\" + name + "\\prog\\temp\r\nlog=c:\\" + name +
                                             "\\logs\r\nmintime=0\r\n" + extra);
  std::time_t now = std::time(nullptr) - 3600;
  char start[16];
  std::strftime(start, sizeof start, "%H:%M:%S", std::localtime(&now));
  WriteFile(base + "/prog/temp/TARVELIN.TMP",
            "\xFE Tarvelin 1.80 \xFE\r\n" + std::string(80, '\xC4') +
                "\r\nUser Name=Bench User          \r\nJob Description=Bench job" +
                std::string(24, ' ') +
                "\r\nJob#=123  \r\nSub#=2  \r\nFile Selected=bench.dwg\r\n"
                "Starting Time=" +
                start + "\r\n");
  if (chosenFile) {
    // The drawing's host path, as the launcher leaves it for the journal.
    WriteFile(base + "/bench.dwg", "");
    WriteFile(base + "/prog/temp/loadacad.pth", base + "/bench.dwg\n");
    fs::permissions(base + "/prog/temp/loadacad.pth",
                    fs::perms::owner_read | fs::perms::owner_write);
  }
  return base + "/prog/korvash";
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
  // All runs on one processor, the benchmark's too.
  if (argc > 3 && std::string(argv[2]) == "--cpu") {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(atoi(argv[3]), &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) perror("sched_setaffinity");
  }
  char pattern[] = "/tmp/tarvelin-journal-runs-XXXXXX";
  std::string root = mkdtemp(pattern);
  setenv("TARVELIN_DRIVES", ("C=" + root).c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");
  struct Scenario {
    const char* name;
    std::string program;
    std::vector<double> microseconds = {};
  };
  Scenario scenarios[] = {
      {"no journal line", MakeSite(root, "none", "")},
      {"journal=off", MakeSite(root, "off", "journal=off\r\n")},
      {"journal=on", MakeSite(root, "on", "journal=on\r\n")},
      {"journal=on, chosen file", MakeSite(root, "chosen", "journal=on\r\n", true)},
  };
  for (int round = -20; round < runs; ++round) {
    for (Scenario& scenario : scenarios) {
      double time = TimedRun({scenario.program, "/lunch"}).microseconds;
      if (round >= 0) scenario.microseconds.push_back(time);
    }
  }
  printf("%-28s %12s\n", "korvash /lunch, whole run", "median µs");
  for (const Scenario& scenario : scenarios) {
    printf("%-28s %12.1f\n", scenario.name, Median(scenario.microseconds));
  }
  // The paired differences, median and quartiles.
  auto added = [&](const Scenario& on) {
    std::vector<double> differences;
    for (int i = 0; i < runs; ++i) {
      differences.push_back(on.microseconds[i] - scenarios[1].microseconds[i]);
    }
    std::sort(differences.begin(), differences.end());
    printf("%s less journal=off, paired: median %.1f µs (quartiles %.1f-%.1f; target at most 30)\n",
           on.name, differences[runs / 2], differences[runs / 4], differences[runs * 3 / 4]);
  };
  added(scenarios[2]);
  added(scenarios[3]);
  fs::remove_all(root);
}
