// Bytes sent to the terminal for one Down key on the drawing list: the real drawing selection
// on a pseudo-terminal of 80 x 25, over a directory of 998 drawings of random sizes and dates,
// sorted by name. A Down
// within the page moves the bar; one on the last row scrolls the page by a line.
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "launcher/dir_list.h"
#include "launcher/drawing_screen.h"
#include "launcher/launcher_state.h"
#include "screen/curses_terminal.h"
#include "screen/screen_state.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_state.h"

namespace {

// A pseudo-terminal whose output is read away and counted, as a terminal emulator would.
class CountingPty {
 public:
  CountingPty() {
    winsize size = {25, 80, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::exit(1);
    reader_ = std::thread([this] {
      char buffer[4096];
      ssize_t n;
      while ((n = read(master_, buffer, sizeof buffer)) > 0) bytes_ += n;
    });
  }
  ~CountingPty() {
    close(slave_);
    reader_.join();
    close(master_);
  }
  int slave() const { return slave_; }
  void Type(const std::string& keys) {
    [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size());
  }
  // Bytes received so far, once the output has stopped arriving.
  long Settled() {
    long last = -1;
    while (last != bytes_) {
      last = bytes_;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return last;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::atomic<long> bytes_{0};
  std::thread reader_;
};

std::string MakeDirectory() {
  std::string root = std::filesystem::temp_directory_path() / "tarvelin-down-bench-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) std::exit(1);
  std::mt19937 random(998);
  for (int i = 0; i < kMaxDirEntries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/D%05d.DWG", i);
    int fd = open((root + name).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || ftruncate(fd, random() % 5000000) != 0) std::exit(1);
    timespec times[2] = {{static_cast<time_t>(400000000 + random() % 1000000000), 0}};
    times[1] = times[0];
    futimens(fd, times);
    close(fd);
  }
  return root;
}

// Mean bytes of count Down keys, each given time to be shown.
double BytesPerDown(CountingPty& pty, int count) {
  long before = pty.Settled();
  for (int i = 0; i < count; ++i) {
    pty.Type("\x1b[B");
    pty.Settled();
  }
  return static_cast<double>(pty.Settled() - before) / count;
}

}  // namespace

int main() {
  std::string dir = MakeDirectory();
  setenv("TARVELIN_DRIVES", ("C=" + dir).c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");
  dos::ReloadState();
  dos::ChangeDirectory("C:\\");
  launcherState.settings.sortMode = kSortName;

  CountingPty pty;
  auto terminal = CursesTerminal::Open(pty.slave(), pty.slave(), "xterm-256color");
  if (!terminal) return 1;
  AttachTerminal(terminal.get());
  std::thread screen([] { DrawingSelectionScreen(); });
  pty.Settled();
  double barMove = BytesPerDown(pty, 9);  // rows 9 to 18
  double scroll = BytesPerDown(pty, 20);  // on the last row: the page scrolls
  pty.Type("\x1b");
  screen.join();
  terminal->Close();
  AttachTerminal(nullptr);
  std::printf("bytes to the terminal for one Down key (target at most 200):\n");
  std::printf("  the bar moves one row:   %6.1f\n", barMove);
  std::printf("  the page scrolls a line: %6.1f\n", scroll);
  std::filesystem::remove_all(dir);
  return 0;
}
