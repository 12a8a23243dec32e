// What the journal adds to one booking, in the process: forming the line, and the whole step
// (date, host name, line, shared open, append, close). The journal grows as it would.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "logger/journal.h"
#include "shared/settings.h"
#include "util/dos/dos_state.h"

namespace {

const SessionRecord kSession = {"John Q Smith III    ",
                                "House extension, Main Street     ",
                                "123  ",
                                "2  ",
                                "house.dwg",
                                "09:15:00"};

// A drive F with the log directory \LOGS, spelt in upper case as the configuration gives it.
struct TempSite {
  TempSite() {
    char pattern[] = "/tmp/tarvelin-journal-bench-XXXXXX";
    base = mkdtemp(pattern);
    mkdir((base + "/LOGS").c_str(), 0755);
    setenv("TARVELIN_DRIVES", ("F=" + base).c_str(), 1);
    dos::ReloadState();
  }
  ~TempSite() { std::filesystem::remove_all(base); }
  std::string base;
};

void BM_JournalLine(benchmark::State& state) {
  JournalEntry entry{{2026, 3, 4}, "11:40:30", 8730, kSession, "stop", "ws-07"};
  for (auto _ : state) benchmark::DoNotOptimize(JournalLine(entry));
}

void BM_JournalBooking(benchmark::State& state) {
  TempSite site;
  for (auto _ : state) JournalBooking("F:\\LOGS\\", kSession, "11:40:30", "02:25:30", false);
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
