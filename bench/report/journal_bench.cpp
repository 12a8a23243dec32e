// What the journal adds to one booking, in the process: forming the line, and the whole step
// (date, host name, the drawing's host name, line, shared open, append, close). The journal grows
// as it would.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/bench_drive.h"
#include "files/journal.h"
#include "files/launch_files_chosen.h"
#include "files/settings.h"
#include "files/settings_value.h"

namespace {

const SessionRecord kSession = {"John Q Smith III    ",
                                "House extension, Main Street     ",
                                "123  ",
                                "2  ",
                                "house.dwg",
                                "09:15:00"};

void BM_JournalLine(benchmark::State& state) {
  JournalEntry entry{{2026, 3, 4}, "11:40:30", 8730, kSession, "stop", "ws-07", "House.dwg", ""};
  for (auto _ : state) benchmark::DoNotOptimize(JournalLine(entry));
}

void BM_JournalBooking(benchmark::State& state) {
  // The log directory \LOGS, spelt in upper case as the configuration gives it.
  // The drawing's host name comes from the launcher's chosen file, here beside the journal.
  BenchDrive site('F', {"LOGS"});
  WriteChosenFile("F:\\LOGS\\", {"/srv/cad/jobs/123/House extension.dwg", std::nullopt});
  for (auto _ : state) {
    JournalBooking("F:\\LOGS\\", "F:\\LOGS\\", kSession, "11:40:30", "02:25:30", false);
  }
}

// All that a booking pays when the journal is off: the lookup of the journal= line in the
// configuration text, which the logger reads once.
void BM_JournalSettingLookup(benchmark::State& state) {
  const std::string config =
      "temp=c:\\tarvelin\\temp\r\nlog=f:\\logs\r\nmintime=5\r\njournal=off\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(FindConfigValue(config, "journal") == "on\\");
}

BENCHMARK(BM_JournalLine);
BENCHMARK(BM_JournalSettingLookup);
BENCHMARK(BM_JournalBooking);

}  // namespace
