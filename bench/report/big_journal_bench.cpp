// tarvelin-report --by user over a journal of about 1 GB (7.1 million lines), side by side with
// mawk summing the same field over the same year, in pairs, the two in turn.
// Usage: big_journal_bench [pairs] [--cpu N] [--keep DIR]
// The journal is written into DIR (a new temporary directory when not given) and removed after
// the runs unless DIR was given; it is not meant to be kept anywhere else.
#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/whole_run.h"

namespace {

constexpr long kLines = 7'100'000;

// 400 people over the years 2025 to 2027 (one in three lines in 2026), each line about 140
// bytes, as korvash writes them.
void WriteJournal(const std::string& path) {
  FILE* out = fopen(path.c_str(), "w");
  if (!out) {
    perror(path.c_str());
    exit(1);
  }
  std::mt19937 random(2026);
  fputs(
      "stop\tstart\tseconds\tuser\tjob\tsub\tdescription\tdrawing\tcommand\thost\thostdrawing\t"
      "cadend\n",
      out);
  for (long line = 0; line < kLines; ++line) {
    int year = 2025 + static_cast<int>(line * 3 / kLines);
    int month = 1 + static_cast<int>(line * 36 / kLines % 12);
    int day = 1 + static_cast<int>(random() % 28);
    int start = 7 * 3600 + static_cast<int>(random() % (10 * 3600));
    int length = 300 + static_cast<int>(random() % 7200);
    int stop = start + length;
    int job = 1000 + static_cast<int>(random() % 300);
    int person = static_cast<int>(random() % 400);
    fprintf(
        out,
        "%04d-%02d-%02dT%02d:%02d:%02d\t%04d-%02d-%02dT%02d:%02d:%02d\t%d\tDraughter %03d\t%d"
        "\t%d\tJob %d, Main Street, upper floor\tDRW%03d.DWG\tstop\tws-%03d\tdrw%03d.dwg\texit\n",
        year, month, day, stop / 3600, stop / 60 % 60, stop % 60, year, month, day, start / 3600,
        start / 60 % 60, start % 60, length, person, job, 1 + static_cast<int>(random() % 5), job,
        static_cast<int>(random() % 20), person % 90, static_cast<int>(random() % 20));
  }
  if (fclose(out) != 0) {
    perror(path.c_str());
    exit(1);
  }
}

double Spread(std::vector<double> values, bool high) {
  return high ? *std::max_element(values.begin(), values.end())
              : *std::min_element(values.begin(), values.end());
}

void PrintRow(const char* name, const std::vector<double>& values, const char* unit) {
  printf("%-26s %10.3f %10.3f %10.3f %s\n", name, Median(values), Spread(values, false),
         Spread(values, true), unit);
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 7;
  int cpu = -1;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--cpu") && i + 1 < argc) {
      cpu = atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--keep") && i + 1 < argc) {
      dir = argv[++i];
    } else {
      pairs = std::max(1, atoi(argv[i]));
    }
  }
  if (cpu >= 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);  // the programs started inherit it
  }
  bool keep = !dir.empty();
  if (!keep) {
    char pattern[] = "/tmp/tarvelin-big-journal-XXXXXX";
    dir = mkdtemp(pattern);
  }
  std::string journal = dir + "/tarvelin.jnl";
  struct stat status;
  if (stat(journal.c_str(), &status) != 0) {
    WriteJournal(journal);
    stat(journal.c_str(), &status);
  }
  printf("journal: %ld lines, %.2f GB\n", kLines + 1, static_cast<double>(status.st_size) / 1e9);
  unsetenv("TARVELIN_DRIVES");
  unsetenv("TARVELIN_DOS_STATE");

  std::vector<std::string> report = {REPORT_PROGRAM, "--journal",  journal, "--by",      "user",
                                     "--from",       "2026-01-01", "--to",  "2026-12-31"};
  std::vector<std::string> awk = {
      "/usr/bin/mawk", "-F\t",
      "NR>1 && substr($2,1,10)>=\"2026-01-01\" && substr($2,1,10)<=\"2026-12-31\" {s[$4]+=$3} "
      "END{for (u in s) print u, s[u]}",
      journal};
  TimedRun(report);  // the file into the page cache, both programs' pages too
  TimedRun(awk);
  std::vector<double> reportSeconds, awkSeconds, ratios, reportCpu, awkCpu, reportMb, awkMb;
  auto cpuSeconds = [](const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  for (int pair = 0; pair < pairs; ++pair) {
    WholeRun a = TimedRun(report);
    WholeRun b = TimedRun(awk);
    reportSeconds.push_back(a.microseconds / 1e6);
    awkSeconds.push_back(b.microseconds / 1e6);
    ratios.push_back(a.microseconds / b.microseconds);
    reportCpu.push_back(cpuSeconds(a.usage));
    awkCpu.push_back(cpuSeconds(b.usage));
    reportMb.push_back(static_cast<double>(a.usage.ru_maxrss) / 1024.0);
    awkMb.push_back(static_cast<double>(b.usage.ru_maxrss) / 1024.0);
  }
  printf("%d pairs%s; median, min, max\n", pairs, cpu >= 0 ? ", pinned" : "");
  PrintRow("tarvelin-report wall", reportSeconds, "s");
  PrintRow("mawk wall", awkSeconds, "s");
  PrintRow("wall ratio (pairs)", ratios, "");
  PrintRow("tarvelin-report processor", reportCpu, "s");
  PrintRow("mawk processor", awkCpu, "s");
  PrintRow("tarvelin-report resident", reportMb, "MB");
  PrintRow("mawk resident", awkMb, "MB");
  printf("target: wall ratio at most 0.25, resident at most 32 MB\n");
  if (!keep) std::filesystem::remove_all(dir);
}
