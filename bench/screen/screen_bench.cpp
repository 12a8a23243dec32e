// The real terminal driven on a pseudo-terminal of 80 x 25: what it costs to show screens,
// to wait for keys and to run the dissolve.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/counting_pty.h"
#include "screen/curses_terminal.h"
#include "screen/keys.h"
#include "screen/screen_state.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "title_screen.h"

namespace {

// Output counts as stopped after this long without a byte.
constexpr int kQuietMs = 20;

std::unique_ptr<CursesTerminal> OpenOn(CountingPty& pty) {
  std::unique_ptr<CursesTerminal> terminal =
      CursesTerminal::Open(pty.slave(), pty.slave(), "xterm-256color");
  AttachTerminal(terminal.get());
  return terminal;
}

void TitleScreenFullPaint(benchmark::State& state) {
  CountingPty pty(kQuietMs);
  long total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto terminal = OpenOn(pty);
    long before = pty.Settled();
    state.ResumeTiming();
    ShowDemoTitleScreen();
    FlushScreen();
    state.PauseTiming();
    total += pty.Settled() - before;
    terminal->Close();
    AttachTerminal(nullptr);
    state.ResumeTiming();
  }
  state.counters["bytes_per_paint"] = static_cast<double>(total) / state.iterations();
}
BENCHMARK(TitleScreenFullPaint)->Iterations(5)->Unit(benchmark::kMillisecond);

std::string ListLine(int index) {
  char line[80];
  std::snprintf(line, sizeof line, "%-33s %-5d %-3d %-25s",
                ("Office block, stage " + std::to_string(index)).c_str(), 1200 + index, index % 7,
                "f:\\jobs\\office\\");
  return line;
}

// The job list: ten lines of 69 characters, the bar moved one row down and up again; with the
// argument 1 the status line's number is drawn again after each move, as the list screens do.
void SelectionBarMove(benchmark::State& state) {
  bool withStatus = state.range(0) != 0;
  CountingPty pty(kQuietMs);
  auto terminal = OpenOn(pty);
  ShowDemoTitleScreen();
  WINDMAN(6, 5, 20, 76, 2, 14, 0, 0, 0, 14, "", 0, 0);
  for (int i = 1; i <= 10; ++i) PrintAt(ListLine(i), static_cast<int16_t>(8 + i), 6, 7, 0);
  PrintAt(ListLine(1), 9, 6, 1, 7);
  PrintAt("Job entry ", 7, 31, 14, 0);
  PrintAt("  1", 7, 41, 11, 0);
  FlushScreen();
  long before = pty.Settled();
  int selected = 1;
  for (auto _ : state) {
    int next = selected == 1 ? 2 : 1;
    PrintAt(ListLine(selected), static_cast<int16_t>(8 + selected), 6, 7, 0);
    PrintAt(ListLine(next), static_cast<int16_t>(8 + next), 6, 1, 7);
    if (withStatus) PrintAt("  " + std::to_string(next), 7, 41, 11, 0);
    selected = next;
    FlushScreen();
  }
  state.counters["bytes_per_move"] =
      static_cast<double>(pty.Settled() - before) / state.iterations();
  terminal->Close();
  AttachTerminal(nullptr);
}
BENCHMARK(SelectionBarMove)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A screen waiting five seconds for a key: its processor time, and how often its thread woke.
void WaitForKey(benchmark::State& state) {
  CountingPty pty(kQuietMs);
  auto terminal = OpenOn(pty);
  ShowDemoTitleScreen();
  double cpu = 0;
  long wakeups = 0;
  for (auto _ : state) {
    std::thread typist([&pty] {
      std::this_thread::sleep_for(std::chrono::seconds(5));
      pty.Type("x");
    });
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    double cpuBefore = ProcessCpuSeconds();
    benchmark::DoNotOptimize(WaitKeyUpper());
    cpu += ProcessCpuSeconds() - cpuBefore;
    getrusage(RUSAGE_THREAD, &after);
    wakeups += after.ru_nvcsw - before.ru_nvcsw;
    typist.join();
  }
  state.counters["cpu_percent"] = 100.0 * cpu / (5.0 * state.iterations());
  state.counters["wakeups_per_second"] = static_cast<double>(wakeups) / (5.0 * state.iterations());
  terminal->Close();
  AttachTerminal(nullptr);
}
BENCHMARK(WaitForKey)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the Esc byte reaching the terminal to ReadKey giving the Esc key.
void EscLatency(benchmark::State& state) {
  CountingPty pty(kQuietMs);
  auto terminal = OpenOn(pty);
  for (auto _ : state) {
    pty.Type("\x1b");
    while (ReadKey() != KeyEsc) {
    }
  }
  terminal->Close();
  AttachTerminal(nullptr);
}
BENCHMARK(EscLatency)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void WipeScreenOnTheTitleScreen(benchmark::State& state) {
  CountingPty pty(kQuietMs);
  auto terminal = OpenOn(pty);
  long total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ShowDemoTitleScreen();
    FlushScreen();
    long before = pty.Settled();
    state.ResumeTiming();
    WipeScreen(0x07);
    state.PauseTiming();
    total += pty.Settled() - before;
    state.ResumeTiming();
  }
  state.counters["bytes_per_wipe"] = static_cast<double>(total) / state.iterations();
  terminal->Close();
  AttachTerminal(nullptr);
}
BENCHMARK(WipeScreenOnTheTitleScreen)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
