#include "screen/curses_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "screen/end_signals.h"
#include "screen/key_decoder.h"
#include "screen/keys.h"
#include "screen/resize_watch.h"
#include "screen/screen_state.h"
#include "util/cp437.h"
#include "util/environment.h"
#include "util/whole_io.h"

namespace {

constexpr int kDefaultEscDelayMs = 30;
// 80x24 shows every screen whole (frame_writer.h); anything smaller cannot.
constexpr int kLeastRows = kScreenRows - 1;

// In short lines, so that a narrow terminal breaks none of them.
std::string TooSmallText(int columns, int rows) {
  return "The terminal is too small:\r\nit has " + std::to_string(columns) + " columns and " +
         std::to_string(rows) + " rows,\r\nit needs " + std::to_string(kScreenColumns) +
         " columns and " + std::to_string(kLeastRows) + " rows.\r\nEsc ends.";
}

// The keys that leave a terminal too small to show the screen: Esc, q and Ctrl-C.
bool LeavesSmallTerminal(const std::string& key) {
  return key == KeyEsc || key == "q" || key == "Q" || key == "\x03";
}

int EscDelayFromEnvironment() {
  std::optional<long> value = EnvironmentNumber("ESCDELAY");
  return value && *value >= 0 && *value <= 10000 ? static_cast<int>(*value) : kDefaultEscDelayMs;
}

// Without a deadline the wait has no timeout at all: an idle screen never wakes.
int PollTimeoutMs(Instant wakeAt, Instant now) {
  if (wakeAt == kNoDeadline) return -1;
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
  return static_cast<int>(std::clamp<int64_t>(wait, 0, 60'000));
}

CursesTerminal* programTerminal = nullptr;

void NoteCursorForEndSignals(CursesTerminal& terminal, CursorState cursor) {
  NoteEndSignalRestore(terminal.EndSignalBytes(cursor));
}

}  // namespace

std::unique_ptr<CursesTerminal> CursesTerminal::Open(int inFd, int outFd, const char* termName) {
  std::setlocale(LC_ALL, "");
  WatchResizes();
  std::unique_ptr<CursesTerminal> terminal(new CursesTerminal());
  terminal->inFd_ = inFd;
  terminal->outFd_ = outFd;
  terminal->output_ = TerminfoOutput::Load(termName, outFd);
  if (terminal->output_ == nullptr) return nullptr;
  terminal->TakeOverModes();
  terminal->utf8_ = LocaleIsUtf8();
  terminal->looks_ = MakeCellLooks(terminal->utf8_, terminal->output_->colours());
  terminal->plainAndShown_ = terminal->output_->Plain() + terminal->output_->ShowCursor();
  terminal->escDelayMs_ = EscDelayFromEnvironment();
  terminal->ApplySize();
  return terminal;
}

// Raw input without echo, eight-bit characters, and line feeds sent as they are.
void CursesTerminal::TakeOverModes() {
  haveModes_ = tcgetattr(outFd_, &startModes_) == 0;
  if (!haveModes_) return;
  termios modes = startModes_;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ISTRIP | ICRNL | INLCR | IGNCR);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  bool applied = tcsetattr(outFd_, TCSADRAIN, &modes) == 0;
  output_->SetLineFeedKeepsColumn(applied);
}

std::string CursesTerminal::EndSignalBytes(CursorState cursor) {
  return output_->WholeScrollRegion(rows_) + plainAndShown_ +
         output_->CursorAt(TerminalRowOf(cursor.row, ShownRows(rows_)), cursor.col - 1);
}

CursesTerminal::~CursesTerminal() {
  Close();
}

void CursesTerminal::Close() {
  if (closed_ || output_ == nullptr) return;
  closed_ = true;
  // What follows the program goes on from where its cursor stood, as it would on the PC; under
  // the message of a small terminal, at the bottom.
  std::string bytes = plainAndShown_;
  bytes +=
      output_->CursorAt(tooSmall_ ? rows_ - 1 : TerminalRowOf(modelCursor_.row, ShownRows(rows_)),
                        tooSmall_ ? 0 : modelCursor_.col - 1);
  WriteAll(outFd_, bytes);
  if (haveModes_) tcsetattr(outFd_, TCSADRAIN, &startModes_);
}

void CursesTerminal::LeaveSmallTerminal() {
  if (!closed_ && output_ != nullptr) {
    closed_ = true;
    WriteAll(outFd_, plainAndShown_ + output_->Clear());
    if (haveModes_) tcsetattr(outFd_, TCSADRAIN, &startModes_);
  }
  std::exit(1);
}

void CursesTerminal::ApplySize() {
  winsize size = {};
  int columns = kScreenColumns;
  rows_ = kScreenRows;
  if (ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns = size.ws_col;
  }
  tooSmall_ = rows_ < kLeastRows || columns < kScreenColumns;
  shown_ = ShownScreen{};
  if (tooSmall_) {
    frame_.clear();
    ComposeMessage(frame_, *output_, TooSmallText(columns, rows_), shown_);
    WriteAll(outFd_, frame_);
  }
}

void CursesTerminal::Draw() {
  if (tooSmall_) return;
  frame_.clear();
  ComposeFrame(frame_, *output_, looks_, model_, modelDefaults_, modelCursor_, shown_, rows_);
  WriteAll(outFd_, frame_);
}

void CursesTerminal::Present(std::span<const uint8_t, kScreenBytes> cells,
                             const DefaultColourMarks& defaultColours, CursorState cursor) {
  if (closed_) return;
  std::copy(cells.begin(), cells.end(), model_.begin());
  modelDefaults_ = defaultColours;
  modelCursor_ = cursor;
  if (TakeResize()) ApplySize();
  if (this == programTerminal) NoteCursorForEndSignals(*this, cursor);
  Draw();
}

std::string CursesTerminal::WaitKey(Instant deadline) {
  const std::chrono::milliseconds escDelay(escDelayMs_);
  std::string key;
  for (;;) {
    if (TakeResize()) {
      ApplySize();
      Draw();
    }
    Instant now = Now();
    // Keys typed at a terminal too small to show the screen are dropped: nothing may be
    // chosen that nobody saw. Only the ways out are taken there.
    while (TakeKey(pending_, utf8_, now >= lastInput_ + escDelay, key)) {
      if (key.empty()) continue;
      if (!tooSmall_) return key;
      if (LeavesSmallTerminal(key)) LeaveSmallTerminal();
    }
    // An unfinished escape sequence is waited out whatever the deadline: the wait is short.
    Instant wakeAt = pending_.empty() ? deadline : lastInput_ + escDelay;
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {ResizeWakeFd(), POLLIN, 0}};
    int ready = poll(fds, 2, PollTimeoutMs(wakeAt, now));
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char bytes[256];
      ssize_t n = read(inFd_, bytes, sizeof bytes);
      if (n > 0) {
        pending_.append(bytes, static_cast<size_t>(n));
        lastInput_ = Now();
        continue;
      }
      // The terminal has gone and no key can come any more: end as on a hang-up, even where
      // hang-ups are ignored or blocked.
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        if (this == programTerminal) EndAsOnSignal(SIGHUP);
        EndBySignal(SIGHUP);
      }
    }
    if (pending_.empty() && Now() >= deadline) return {};
  }
}

void CursesTerminal::Bell() {
  WriteAll(outFd_, output_->Bell().empty() ? "\a" : output_->Bell());
}

Instant CursesTerminal::Now() {
  return std::chrono::steady_clock::now();
}

void CursesTerminal::SleepUntil(Instant deadline) {
  auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
  timespec until = {static_cast<time_t>(since.count() / 1'000'000'000),
                    static_cast<long>(since.count() % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

CursesTerminal* OpenProgramTerminal() {
  if (programTerminal != nullptr) return programTerminal;
  HandleEndSignals();
  std::unique_ptr<CursesTerminal> terminal =
      CursesTerminal::Open(STDIN_FILENO, STDOUT_FILENO, nullptr);
  if (terminal == nullptr) {
    ReleaseEndSignals();
    return nullptr;
  }
  NoteCursorForEndSignals(*terminal, screenState.cursor);
  programTerminal = terminal.release();
  AttachTerminal(programTerminal);
  static bool closesAtExit = false;
  if (!closesAtExit) closesAtExit = std::atexit(CloseProgramTerminal) == 0;
  return programTerminal;
}

void CloseProgramTerminal() {
  if (programTerminal == nullptr) return;
  FlushScreen();
  programTerminal->Close();
  ReleaseEndSignals();
  screenState.terminal = nullptr;
  delete programTerminal;
  programTerminal = nullptr;
}
