// Whole-process timing of korvash /stop and /lunch booking into job logs of 50 and 5,000 lines,
// beside the lower bound of a booking (lower_bound_booking.c: the checks of the user's own record
// and of the log directory, one lock, the records read, one written, the summary printed; for a
// stop also the claim by a rename and its deletion) and the minimal program that does the file
// work through the sharing layer; and the site bound, the lower bound that also does what korvash
// must beyond the booking (its --site). The session record is put back between runs, outside the
// timed part, in the same state for every program. Rounds are interleaved; the ratios are medians
// of the ratios within a round, with the spread of the middle half beside them. Usage: bench_logger
// [runs] [--callgrind] [--cpu N] [--record-on-disk]
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/whole_run.h"

namespace {

double CpuMicroseconds(const rusage& usage) {
  auto micro = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
  return micro(usage.ru_utime) + micro(usage.ru_stime);
}

namespace fs = std::filesystem;

struct Scenario {
  std::string name;
  std::vector<std::string> argv;
  int lines;
  std::string recordFile;                    // the session record put back before each run
  std::string claimFile = {};                // the name it is claimed by, gone before each run
  std::vector<double> microseconds = {};     // wall time
  std::vector<double> cpuMicroseconds = {};  // user and system time of the process
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The session record, put back the same way for every program: always a new file of this
// user's (0600), never the old one rewritten. Deleting a file whose data has blocks on the disk
// costs the deleting run a wait: ext4 here has no journal and is mounted with discard, so the
// freed blocks are discarded on the device while unlink waits (0.1-0.3 ms idle, several ms when
// the disk is busy). A file truncated and written again has its data sent to the disk when it is
// closed (auto_da_alloc), so rewriting the record in place gave that wait to whichever run
// deleted it next and none to runs that met a new file. By default the record is new and not
// yet written out, as the programs meet it when a session is short, and a deletion costs no
// device time; onDisk writes it out first, as after a session of hours.
void PutRecord(const std::string& path, const std::string& bytes, bool onDisk) {
  unlink(path.c_str());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      (onDisk && fsync(fd) != 0)) {
    perror(path.c_str());
    exit(1);
  }
  close(fd);
}

std::string Record(std::string text) {
  text.resize(78, ' ');
  return text + "\r\n";
}

// Three characters that differ for every line number.
std::string SubNumberOf(int line) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {digits[line / 1296 % 36], digits[line / 36 % 36], digits[line % 36]};
}

// A job log of the given number of lines; the session books into the last one, so the whole
// log is searched.
std::string JobLog(int lines) {
  std::string jobNumber = std::to_string(lines);
  std::string rule(78, '\xC4');
  std::string log = Record("\xFE Tarvelin 1.80 \xFE") + Record(rule) +
                    Record("Job Description                    Job#  Sub#  Time") + Record(rule);
  for (int i = 1; i <= lines; ++i) {
    char text[80];
    snprintf(text, sizeof text, "%-33.33s  %-5s.%s   00000:00:00", "Bench job", jobNumber.c_str(),
             SubNumberOf(i).c_str());
    log += Record(text);
  }
  return log;
}

std::string NowText() {
  std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&now));
  return text;
}

std::string SessionRecord(const std::string& jobNumber, const std::string& subNumber) {
  std::string jobField = jobNumber;
  jobField.resize(5, ' ');
  return "\xFE Tarvelin 1.80 \xFE\r\n" + std::string(80, '\xC4') +
         "\r\nUser Name=Bench User          \r\nJob Description=Bench job" + std::string(24, ' ') +
         "\r\nJob#=" + jobField + "\r\nSub#=" + subNumber +
         "\r\nFile Selected=bench.dwg\r\nStarting Time=" + NowText() + "\r\n";
}

// Instructions of one run under callgrind, dynamic loader included.
long long Instructions(const std::vector<std::string>& argv) {
  std::vector<std::string> command = {"/usr/bin/valgrind", "--tool=callgrind",
                                      "--callgrind-out-file=/dev/null"};
  command.insert(command.end(), argv.begin(), argv.end());
  std::string line;
  for (const std::string& word : command) line += "'" + word + "' ";
  FILE* pipe = popen((line + "2>&1 >/dev/null").c_str(), "r");
  std::string text;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) text += buffer;
  if (pipe) pclose(pipe);
  size_t at = text.find("Collected : ");
  return at == std::string::npos ? -1 : std::stoll(text.substr(at + 12));
}

// The quartiles of a set of values: the first, the median, the third.
struct Spread {
  double low, median, high;
};
Spread Quartiles(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 4], values[values.size() / 2], values[values.size() * 3 / 4]};
}

// The ratios of two scenarios' times within each round.
std::vector<double> PairedRatios(const std::vector<double>& over,
                                 const std::vector<double>& under) {
  std::vector<double> ratios;
  for (size_t i = 0; i < over.size(); ++i) ratios.push_back(over[i] / under[i]);
  return ratios;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
  bool callgrind = false, recordOnDisk = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--callgrind") callgrind = true;
    if (word == "--record-on-disk") recordOnDisk = true;
    // All runs on one processor, the benchmark's too: a loaded machine then moves none of them.
    if (word == "--cpu" && i + 1 < argc) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(atoi(argv[++i]), &set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) perror("sched_setaffinity");
    }
  }

  char pattern[] = "/tmp/tarvelin-bench-XXXXXX";
  std::string root = mkdtemp(pattern);
  fs::create_directories(root + "/c/tarvelin");
  fs::create_directories(root + "/c/temp");
  fs::create_directories(root + "/f/logs");
  fs::copy_file(KORVASH_PROGRAM, root + "/c/tarvelin/korvash");
  fs::copy_file(MINIMAL_PROGRAM, root + "/c/tarvelin/minimal");
  fs::copy_file(LOWER_BOUND_PROGRAM, root + "/c/tarvelin/lower");
  WriteFile(root + "/c/tarvelin/tarvelin.cfg", "temp=c:\\temp\r\nlog=f:\\logs\r\n");
  WriteFile(root + "/f/logs/50.LOG", JobLog(50));
  WriteFile(root + "/f/logs/5000.LOG", JobLog(5000));
  setenv("TARVELIN_DRIVES", ("C=" + root + "/c;F=" + root + "/f").c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");

  std::string korvash = root + "/c/tarvelin/korvash";
  std::string minimal = root + "/c/tarvelin/minimal";
  std::string lower = root + "/c/tarvelin/lower";
  std::string logs = root + "/f/logs/", temp = root + "/c/temp/";
  const std::string sessionFile = root + "/c/temp/TARVELIN.TMP";
  const std::string claimFile = root + "/c/temp/TARVELIN.CLM";
  const std::string lowerRecord = temp + "LOWER.TMP", lowerClaim = temp + "LOWER.CLM";
  const std::string config = root + "/c/tarvelin/tarvelin.cfg";
  std::vector<Scenario> scenarios = {
      {"korvash /stop, 50 lines", {korvash, "/stop"}, 50, sessionFile, claimFile},
      {"korvash /stop, 5000 lines", {korvash, "/stop"}, 5000, sessionFile, claimFile},
      {"minimal program, 50 lines", {minimal, "F:\\LOGS\\50.LOG", SubNumberOf(50)}, 50, ""},
      {"minimal program, 5000 lines", {minimal, "F:\\LOGS\\5000.LOG", SubNumberOf(5000)}, 5000, ""},
      {"lower bound, 50 lines", {lower, lowerRecord, logs + "50.LOG"}, 50, lowerRecord},
      {"lower bound, 5000 lines", {lower, lowerRecord, logs + "5000.LOG"}, 5000, lowerRecord},
      {"korvash /lunch, 50 lines", {korvash, "/lunch"}, 50, sessionFile},
      {"lower bound, claiming, 50",
       {lower, lowerRecord, logs + "50.LOG", "--claim", lowerClaim},
       50,
       lowerRecord,
       lowerClaim},
      {"lower bound, claiming, 5000",
       {lower, lowerRecord, logs + "5000.LOG", "--claim", lowerClaim},
       5000,
       lowerRecord,
       lowerClaim},
      {"site bound, 50", {lower, lowerRecord, logs + "50.LOG", "--site", config}, 50, lowerRecord},
      {"site bound, claiming, 50",
       {lower, lowerRecord, logs + "50.LOG", "--claim", lowerClaim, "--site", config},
       50,
       lowerRecord,
       lowerClaim},
  };
  // Every record is written afresh before its run, so that all runs meet the same file state.
  auto prepare = [&](const Scenario& scenario) {
    if (scenario.recordFile.empty()) return;
    if (!scenario.claimFile.empty()) unlink(scenario.claimFile.c_str());
    std::string jobNumber = std::to_string(scenario.lines);
    PutRecord(scenario.recordFile, SessionRecord(jobNumber, SubNumberOf(scenario.lines)),
              recordOnDisk);
  };
  // Interleaved rounds, so that a change of the machine's load falls on all alike, each in its
  // own order: a run that writes the file that the run before it wrote waits for the file
  // system, and a fixed order would always give that wait to the same scenarios.
  std::vector<size_t> order(scenarios.size());
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 shuffle(12345);
  for (int round = -10; round < runs; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (size_t index : order) {
      Scenario& scenario = scenarios[index];
      prepare(scenario);
      // The processor time counts too: on a loaded machine it varies less than the wall time.
      WholeRun run = TimedRun(scenario.argv);
      if (round >= 0) {  // the first rounds warm up
        scenario.microseconds.push_back(run.microseconds);
        scenario.cpuMicroseconds.push_back(CpuMicroseconds(run.usage));
      }
    }
  }

  printf("%-30s %24s %10s\n", "whole process, microseconds", "wall: median (quartiles)", "cpu");
  for (const Scenario& scenario : scenarios) {
    Spread wall = Quartiles(scenario.microseconds);
    printf("%-30s %8.0f (%5.0f-%5.0f) %10.0f\n", scenario.name.c_str(), wall.median, wall.low,
           wall.high, Median(scenario.cpuMicroseconds));
  }
  struct Ratio {
    const char* name;
    int over, under;
    const char* target;
  };
  // Like for like: a lunch run does the plain lower bound's steps; a stop run also claims its
  // record and deletes the claim.
  const Ratio ratios[] = {
      {"korvash /stop / lower bound, 50", 0, 7, "at most 1.2"},
      {"korvash /stop / lower bound, 5000", 1, 8, "at most 1.2"},
      {"korvash /lunch / lower bound, 50", 6, 4, "at most 1.2"},
      {"korvash /stop / site bound, 50", 0, 10, "at most 1.2"},
      {"korvash /lunch / site bound, 50", 6, 9, "at most 1.2"},
      {"korvash /stop 5000 / 50 lines", 1, 0, "at most 1.05"},
      {"korvash / minimal, 50 lines", 0, 2, ""},
      {"korvash / minimal, 5000 lines", 1, 3, ""},
  };
  printf("%-36s %18s %18s\n", "paired ratios, median (quartiles)", "wall", "cpu");
  for (const Ratio& ratio : ratios) {
    const Scenario& over = scenarios[ratio.over];
    const Scenario& under = scenarios[ratio.under];
    Spread wall = Quartiles(PairedRatios(over.microseconds, under.microseconds));
    Spread cpu = Quartiles(PairedRatios(over.cpuMicroseconds, under.cpuMicroseconds));
    printf("%-36s %5.2f (%4.2f-%4.2f) %5.2f (%4.2f-%4.2f)  %s\n", ratio.name, wall.median, wall.low,
           wall.high, cpu.median, cpu.low, cpu.high, ratio.target);
  }

  if (callgrind) {
    printf("%-30s %14s\n", "instructions (callgrind)", "");
    for (const Scenario& scenario : scenarios) {
      prepare(scenario);
      printf("%-30s %14lld\n", scenario.name.c_str(), Instructions(scenario.argv));
    }
  }
  fs::remove_all(root);
  return 0;
}
