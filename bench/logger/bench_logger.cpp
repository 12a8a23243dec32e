// Whole-process timing of korvash /stop booking into job logs of 50 and 5,000 lines, beside the
// minimal program that does the same file work. The session record is put back between runs,
// outside the timed part. Usage: bench_logger [runs] [--callgrind]
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Scenario {
  std::string name;
  std::vector<std::string> argv;
  int lines;
  bool logger;  // needs its session record put back before each run
  std::vector<double> microseconds;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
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

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Runs argv with its output to /dev/null; gives the wall time in microseconds.
double TimedRun(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(), environ) != 0) {
    perror(argv[0].c_str());
    exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s failed\n", argv[0].c_str());
    exit(1);
  }
  return std::chrono::duration<double, std::micro>(end - start).count();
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double value : values) sum += value;
  return sum / values.size();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
  bool callgrind = argc > 2 && std::string(argv[2]) == "--callgrind";

  char pattern[] = "/tmp/tarvelin-bench-XXXXXX";
  std::string root = mkdtemp(pattern);
  fs::create_directories(root + "/c/tarvelin");
  fs::create_directories(root + "/c/temp");
  fs::create_directories(root + "/f/logs");
  fs::copy_file(KORVASH_PROGRAM, root + "/c/tarvelin/korvash");
  fs::copy_file(MINIMAL_PROGRAM, root + "/c/tarvelin/minimal");
  WriteFile(root + "/c/tarvelin/tarvelin.cfg", "temp=c:\\temp\r\nlog=f:\\logs\r\n");
  WriteFile(root + "/f/logs/50.LOG", JobLog(50));
  WriteFile(root + "/f/logs/5000.LOG", JobLog(5000));
  setenv("TARVELIN_DRIVES", ("C=" + root + "/c;F=" + root + "/f").c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");

  std::string korvash = root + "/c/tarvelin/korvash";
  std::string minimal = root + "/c/tarvelin/minimal";
  const std::string sessionFile = root + "/c/temp/TARVELIN.TMP";
  std::vector<Scenario> scenarios = {
      {"korvash /stop, 50 lines", {korvash, "/stop"}, 50, true, {}},
      {"korvash /stop, 5000 lines", {korvash, "/stop"}, 5000, true, {}},
      {"minimal program, 50 lines", {minimal, "F:\\LOGS\\50.LOG", SubNumberOf(50)}, 50, false, {}},
      {"minimal program, 5000 lines",
       {minimal, "F:\\LOGS\\5000.LOG", SubNumberOf(5000)},
       5000,
       false,
       {}},
  };
  auto prepare = [&](const Scenario& scenario) {
    if (!scenario.logger) return;
    std::string jobNumber = std::to_string(scenario.lines);
    WriteFile(sessionFile, SessionRecord(jobNumber, SubNumberOf(scenario.lines)));
  };
  // Interleaved rounds, so that a change of the machine's load falls on all alike.
  for (int round = -10; round < runs; ++round) {
    for (Scenario& scenario : scenarios) {
      prepare(scenario);
      double time = TimedRun(scenario.argv);
      if (round >= 0) scenario.microseconds.push_back(time);  // the first rounds warm up
    }
  }

  printf("%-30s %10s %10s\n", "whole process, microseconds", "median", "mean");
  for (const Scenario& scenario : scenarios) {
    printf("%-30s %10.0f %10.0f\n", scenario.name.c_str(), Median(scenario.microseconds),
           Mean(scenario.microseconds));
  }
  double logger50 = Median(scenarios[0].microseconds);
  double logger5000 = Median(scenarios[1].microseconds);
  double minimal50 = Median(scenarios[2].microseconds);
  double minimal5000 = Median(scenarios[3].microseconds);
  printf("korvash / minimal, 50 lines:    %.2f (target at most 1.5)\n", logger50 / minimal50);
  printf("korvash / minimal, 5000 lines:  %.2f (target at most 1.5)\n", logger5000 / minimal5000);
  printf("korvash 5000 / 50 lines:        %.2f (target at most 1.1)\n", logger5000 / logger50);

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
