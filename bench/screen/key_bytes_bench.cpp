// Bytes sent to the terminal per key on the real list screens, on tmux-256color, xterm-256color
// and linux: Down (the bar moves), Down on the last row (the list scrolls), PgDn, and a dialog
// opened and closed (A, then Esc). Beside each: the text floor, the bytes of the glyphs of the
// cells whose look the key changed (in every frame it drew), and the overhead above it. Then
// mc and dialog on the same terminals where they are installed, and the wake-ups of each
// program over 3 seconds while it waits for a key.
//   key_bytes_bench [repeats]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/drawings/drawing_drive.h"
#include "bench/support/counting_pty.h"
#include "bench/support/whole_run.h"
#include "files/job_file.h"
#include "launcher/dir_list.h"
#include "launcher/drawing_screen.h"
#include "launcher/job_screen.h"
#include "launcher/launcher_state.h"
#include "screen/curses_terminal.h"
#include "screen/frame_writer.h"
#include "screen/screen_state.h"
#include "util/cp437.h"

namespace {

constexpr int kQuietMs = 40;
const char* const kTerms[] = {"tmux-256color", "xterm-256color", "linux"};
const std::string kDown = "\x1b[B";
const std::string kPgDn = "\x1b[6~";

// The real terminal, with the text floor of every frame counted on the way.
class FloorCounter final : public Terminal {
 public:
  FloorCounter(CursesTerminal& inner, int colours)
      : inner_(inner), looks_(MakeCellLooks(LocaleIsUtf8(), colours)) {}
  void Present(std::span<const uint8_t, kScreenBytes> cells,
               const DefaultColourMarks& defaultColours, CursorState cursor) override {
    long floor = 0;
    for (int i = 0; i < kScreenCells; ++i) {
      uint8_t glyph = looks_.sameGlyph[cells[i * 2]];
      Pen pen = PenOf(looks_, cells[i * 2 + 1], defaultColours[i]);
      if (!seen_ || glyph != glyphs_[i] || !(pen == pens_[i])) {
        floor += static_cast<long>(looks_.glyphs[glyph].size());
      }
      glyphs_[i] = glyph;
      pens_[i] = pen;
    }
    seen_ = true;
    floor_ += floor;
    inner_.Present(cells, defaultColours, cursor);
  }
  std::string WaitKey(Instant deadline) override {
    tid_ = static_cast<long>(syscall(SYS_gettid));
    return inner_.WaitKey(deadline);
  }
  void Bell() override { inner_.Bell(); }
  Instant Now() override { return inner_.Now(); }
  void SleepUntil(Instant deadline) override { inner_.SleepUntil(deadline); }

  long floor() const { return floor_; }
  long tid() const { return tid_; }

 private:
  CursesTerminal& inner_;
  CellLooks looks_;
  std::array<uint8_t, kScreenCells> glyphs_{};
  std::array<Pen, kScreenCells> pens_{};
  bool seen_ = false;
  std::atomic<long> floor_{0};
  std::atomic<long> tid_{0};
};

// Wake-ups from sleeps in system calls: voluntary context switches, from /proc.
long Wakeups(const std::string& statusPath) {
  std::ifstream status(statusPath);
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string name;
    long count = -1;
    if (fields >> name >> count && name == "voluntary_ctxt_switches:") return count;
  }
  return -1;
}

long IdleWakeups(const std::string& statusPath) {
  long before = Wakeups(statusPath);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  return Wakeups(statusPath) - before;
}

struct Sample {
  std::vector<double> bytes, floors;
};

void Report(const char* term, const char* program, const char* key, const Sample& sample) {
  std::vector<double> over;
  for (size_t i = 0; i < sample.bytes.size(); ++i)
    over.push_back(sample.bytes[i] - sample.floors[i]);
  if (sample.bytes.empty()) return;
  auto [low, high] = std::minmax_element(sample.bytes.begin(), sample.bytes.end());
  if (sample.floors.empty() || sample.floors[0] < 0) {
    std::printf("%-15s %-9s %-22s %6.0f (%4.0f-%4.0f)\n", term, program, key, Median(sample.bytes),
                *low, *high);
    return;
  }
  std::printf("%-15s %-9s %-22s %6.0f (%4.0f-%4.0f)  floor %5.0f  over %4.0f\n", term, program, key,
              Median(sample.bytes), *low, *high, Median(sample.floors), Median(over));
}

// A key's bytes and floor, once the output has stopped.
void Measure(CountingPty& pty, FloorCounter* counter, const std::string& keys, Sample& sample) {
  long bytes = pty.Settled();
  long floor = counter != nullptr ? counter->floor() : 0;
  pty.Type(keys);
  sample.bytes.push_back(static_cast<double>(pty.Settled() - bytes));
  sample.floors.push_back(counter != nullptr ? static_cast<double>(counter->floor() - floor) : -1);
}

// Descriptions of words drawn at random, as different from each other as real jobs are; one
// short of the most jobs, so that the add dialog opens.
void WriteJobFile(const std::string& root) {
  const char* const words[] = {"Office", "block", "Harbour", "bridge", "school", "North",
                               "wing",   "stage", "depot",   "Tower",  "clinic", "annex",
                               "Mill",   "road",  "Station", "hall",   "Quay",   "works"};
  std::mt19937 random(16);
  std::string bytes;
  for (int n = 1; n < MaxJobs; ++n) {
    std::string description;
    while (description.size() < 24) description += std::string(words[random() % 18]) + " ";
    description += std::to_string(n);
    bytes += FormJobRecord({description, std::to_string(1000 + random() % 9000),
                            std::to_string(random() % 100), "c:\\jobs\\" + std::to_string(n)});
  }
  std::ofstream(root + "/tarvelin.job", std::ios::binary) << bytes;
}

// One of our list screens on a terminal of the given kind, keys typed by script.
void OurScreen(const char* term, const char* name, const std::function<void()>& screen,
               bool hasDialog, int repeats, bool idle) {
  CountingPty pty(kQuietMs);
  auto terminal = CursesTerminal::Open(pty.slave(), pty.slave(), term);
  if (!terminal) return;
  FloorCounter counter(*terminal, terminal->sixteenColours() ? 16 : 8);
  AttachTerminal(&counter);
  std::thread thread(screen);
  pty.Settled();
  Sample down, scroll, pageDown, dialog;
  for (int i = 0; i < 9; ++i) Measure(pty, &counter, kDown, down);
  for (int i = 0; i < repeats; ++i) Measure(pty, &counter, kDown, scroll);
  for (int i = 0; i < repeats; ++i) Measure(pty, &counter, kPgDn, pageDown);
  for (int i = 0; hasDialog && i < repeats; ++i) Measure(pty, &counter, "a\x1b", dialog);
  Report(term, name, "Down", down);
  Report(term, name, "Down, scrolling", scroll);
  Report(term, name, "PgDn", pageDown);
  Report(term, name, "dialog open and close", dialog);
  if (idle) {
    std::string status = "/proc/self/task/" + std::to_string(counter.tid()) + "/status";
    std::printf("%-15s %-9s wake-ups in 3 s waiting for a key: %ld\n", term, name,
                IdleWakeups(status));
  }
  pty.Type("\x1b");
  thread.join();
  terminal->Close();
  AttachTerminal(nullptr);
}

// Another program on its own pseudo-terminal, its output counted.
struct Anchor {
  pid_t pid = -1;
  CountingPty* pty = nullptr;
};

std::string Which(const char* program) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    std::string path = std::string(dir) + program;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

void AnchorScreen(const char* term, const char* name, std::vector<std::string> argv,
                  const std::string& home, int repeats, int downsToBottom) {
  argv[0] = Which(argv[0].c_str());
  if (argv[0].empty()) return;
  CountingPty pty(kQuietMs * 3);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int slave = pty.slave();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    setenv("TERM", term, 1);
    setenv("HOME", home.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  pty.Settled();
  Sample down, scroll, pageDown;
  // They put the terminal in keypad-transmit mode, where xterm and tmux send Down so.
  std::string down1 = std::string(term) == "linux" ? kDown : "\x1bOB";
  for (int i = 0; i < downsToBottom; ++i) Measure(pty, nullptr, down1, down);
  for (int i = 0; i < repeats; ++i) Measure(pty, nullptr, down1, scroll);
  for (int i = 0; i < repeats; ++i) Measure(pty, nullptr, kPgDn, pageDown);
  Report(term, name, "Down", down);
  Report(term, name, "Down, scrolling", scroll);
  Report(term, name, "PgDn", pageDown);
  std::printf("%-15s %-9s wake-ups in 3 s waiting for a key: %ld\n", term, name,
              IdleWakeups("/proc/" + std::to_string(pid) + "/status"));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = argc > 1 ? std::atoi(argv[1]) : 9;
  setenv("LC_ALL", "C.UTF-8", 1);
  std::string root = MakeDrawingDrive("tarvelin-key-bytes");
  WriteJobFile(root);
  launcherState.settings.jobDir = "C:\\";
  launcherState.settings.sortMode = kSortName;
  std::string home = root + "/home";
  std::filesystem::create_directories(home);
  std::string files = root + "/files";
  std::filesystem::create_directories(files);
  for (int i = 0; i < 200; ++i)
    std::ofstream(files + "/drawing" + std::to_string(1000 + i) + ".dwg");
  std::vector<std::string> dialogArgv = {"dialog", "--menu", "Job", "20", "74", "10"};
  for (int i = 1; i <= 200; ++i) {
    dialogArgv.push_back(std::to_string(i));
    dialogArgv.push_back("Office block " + std::to_string(i) + ", stage " + std::to_string(i % 9));
  }

  std::printf("%-15s %-9s %-22s %6s %11s\n", "terminal", "program", "key", "bytes", "(min-max)");
  for (const char* term : kTerms) {
    bool idle = term == kTerms[0];
    OurScreen(term, "jobs", JobSelectionScreen, true, repeats, idle);
    OurScreen(term, "drawings", DrawingSelectionScreen, false, repeats, false);
    AnchorScreen(term, "mc", {"mc", "-u", files}, home, repeats, 20);
    AnchorScreen(term, "dialog", dialogArgv, home, repeats, 9);
  }
  std::filesystem::remove_all(root);
  return 0;
}
