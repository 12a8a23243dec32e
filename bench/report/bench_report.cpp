// Whole-process timing and peak memory of tarvelin-report over one year of a 40-person office
// (about 100,000 journal lines). Usage: bench_report [runs]
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/whole_run.h"

namespace {

// 40 people, 250 working days from Monday 5 January 2026, ten sessions a day each, on some 60
// jobs with up to five sub numbers and a few drawings each.
std::string OfficeYear() {
  // The fixed seed gives the same journal on every run of one build, so timings can be compared
  // between runs.
  std::mt19937 random(12345);
  std::string text = "stop\tstart\tseconds\tuser\tjob\tsub\tdescription\tdrawing\tcommand\thost\n";
  int day = 0;
  for (int workday = 0; workday < 250; ++workday, ++day) {
    // Calendar days skip two after each five workdays: workday 5 has day 7, which is Monday 12
    // January.
    if (workday % 5 == 0 && workday > 0) day += 2;  // the weekend
    // Here d counts from 1 January and the loop below takes off whole months: workday 20 has day
    // 28, so d is 33, which becomes 2 February. The last workday gives 352, 18 December, so all
    // rows fall within the year asked for in main.
    int y = 2026, m = 1, d = 5 + day;
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (d > kLengths[m - 1]) d -= kLengths[m++ - 1];
    if (m > 12) m -= 12, ++y;
    for (int person = 0; person < 40; ++person) {
      // Ten sessions of at most 3299 s with 60 s between them end by 17:18:50, so stop and start
      // can share one date.
      int second = 8 * 3600;
      for (int session = 0; session < 10; ++session) {
        int length = 900 + static_cast<int>(random() % 2400);
        int job = 100 + static_cast<int>(random() % 60);
        char line[256];
        snprintf(line, sizeof line,
                 "%04d-%02d-%02dT%02d:%02d:%02d\t%04d-%02d-%02dT%02d:%02d:%02d\t%d\tDraughter %02d"
                 "\t%d\t%d\tJob number %d, Main Street\tdrw%03d.dwg\tstop\tws-%02d\n",
                 y, m, d, (second + length) / 3600, (second + length) / 60 % 60,
                 (second + length) % 60, y, m, d, second / 3600, second / 60 % 60, second % 60,
                 length, person, job, 1 + static_cast<int>(random() % 5), job,
                 static_cast<int>(random() % 20), person);
        text += line;
        second += length + 60;
      }
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // At least one run, also when the argument is not a number, because the maximum below is read
  // from a list that must not be empty.
  int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
  char pattern[] = "/tmp/tarvelin-report-bench-XXXXXX";
  std::string root = mkdtemp(pattern);
  std::string journal = root + "/tarvelin.jnl";
  std::string text = OfficeYear();
  // The unnamed stream is closed at the end of this statement, so the whole journal is written out
  // before a run reads it.
  std::ofstream(journal, std::ios::binary) << text;
  // The header line is not counted.
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) - 1;
  printf("journal: %zu lines, %.1f MB\n", lines, static_cast<double>(text.size()) / 1e6);
  setenv("TARVELIN_DRIVES", ("C=" + root).c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");

  const std::string report = REPORT_PROGRAM;
  const std::string year[] = {"--from", "2026-01-01", "--to", "2026-12-31"};
  struct Scenario {
    const char* name;
    std::vector<std::string> argv;
    std::vector<WholeRun> runs = {};
  };
  Scenario scenarios[] = {
      {"job,sub for the year", {report, "--journal", journal, year[0], year[1], year[2], year[3]}},
      {"week,user for the year",
       {report, "--journal", journal, "--by", "week,user", year[0], year[1], year[2], year[3]}},
      {"day,user csv for the year",
       {report, "--journal", journal, "--by", "day,user", "--csv", year[0], year[1], year[2],
        year[3]}},
      {"html page for the year",
       {report, "--journal", journal, "--html", root + "/page.html", year[0], year[1], year[2],
        year[3]}},
      {"current week (default)", {report, "--journal", journal}},
  };
  // Rounds -2 and -1 warm up and are not recorded. Each round runs every scenario once, so a slow
  // spell of the machine is spread over them all.
  for (int round = -2; round < runs; ++round) {
    for (Scenario& scenario : scenarios) {
      WholeRun run = TimedRun(scenario.argv, 1);
      if (round >= 0) scenario.runs.push_back(run);
    }
  }
  printf("%-28s %12s %12s %14s\n", "whole process", "median ms", "max ms", "max RSS MB");
  for (Scenario& scenario : scenarios) {
    std::vector<double> times;
    long rss = 0;
    for (const WholeRun& run : scenario.runs) {
      times.push_back(run.microseconds / 1000);
      // Linux gives ru_maxrss in kilobytes, hence the division by 1024 below; the highest peak of
      // the runs is kept.
      rss = std::max(rss, run.usage.ru_maxrss);
    }
    printf("%-28s %12.1f %12.1f %14.1f\n", scenario.name, Median(times),
           *std::max_element(times.begin(), times.end()), static_cast<double>(rss) / 1024.0);
  }
  printf("target: under 300 ms whole process\n");
  std::filesystem::remove_all(root);
}
