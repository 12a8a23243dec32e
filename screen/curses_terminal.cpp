#include "screen/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <cwchar>

#include "screen/end_signals.h"
#include "screen/key_decoder.h"
#include "screen/resize_watch.h"
#include "screen/screen_state.h"
#include "util/cp437.h"
#include "util/pc_colors.h"

namespace {

constexpr int kDefaultEscDelayMs = 30;

short CursesColour(int pc) {
  return static_cast<short>(AnsiColorOfPc(pc));
}

bool Usable(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) &&
         capability[0] != '\0';
}

// newterm queues the switch to the alternate screen with the rest of its start-up output, and
// curses has no way to leave it out. That first output is flushed into /dev/null through the
// descriptor curses writes to, which is then pointed back at the terminal; the screen is
// cleared at the next update. Blanking the two strings in the loaded description keeps every
// later refresh, resume and endwin on the normal screen.
void StayOnTheNormalScreen(int cursesFd) {
  int terminalFd = fcntl(cursesFd, F_DUPFD_CLOEXEC, 3);
  int nullFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (terminalFd >= 0 && nullFd >= 0 && dup2(nullFd, cursesFd) >= 0) {
    doupdate();
    dup2(terminalFd, cursesFd);
  }
  if (nullFd >= 0) close(nullFd);
  if (terminalFd >= 0) close(terminalFd);
  clearok(curscr, TRUE);
  for (const char* name : {"smcup", "rmcup"}) {
    char* value = tigetstr(name);
    if (Usable(value)) value[0] = '\0';
  }
}

// Collects what tputs sends, for writing it out at a moment curses is not running.
std::string* tputsSink = nullptr;
int SinkChar(int c) {
  tputsSink->push_back(static_cast<char>(c));
  return c;
}

std::string Capability(const char* name, int row = -1, int col = -1) {
  std::string bytes;
  char* value = tigetstr(name);
  if (!Usable(value)) return bytes;
  tputsSink = &bytes;
  tputs(row < 0 ? value : tiparm(value, row, col), 1, SinkChar);
  tputsSink = nullptr;
  return bytes;
}

// Without a deadline the wait has no timeout at all: an idle screen never wakes.
int PollTimeoutMs(Instant wakeAt, Instant now) {
  if (wakeAt == kNoDeadline) return -1;
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
  return static_cast<int>(std::clamp<int64_t>(wait, 0, 60'000));
}

int EscDelayFromEnvironment() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return kDefaultEscDelayMs;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > 10000) return kDefaultEscDelayMs;
  return static_cast<int>(value);
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

CursesTerminal* programTerminal = nullptr;
// What the end-signal handler writes before the cursor's place: plain colours, cursor shown.
std::string restorePrefix;

void NoteCursorForEndSignals(CursorState cursor) {
  NoteEndSignalRestore(restorePrefix + Capability("cup", cursor.row - 1, cursor.col - 1));
}

}  // namespace

std::unique_ptr<CursesTerminal> CursesTerminal::Open(int inFd, int outFd, const char* termName) {
  std::setlocale(LC_ALL, "");
  WatchResizes();
  std::unique_ptr<CursesTerminal> terminal(new CursesTerminal());
  terminal->inFd_ = inFd;
  terminal->outFd_ = outFd;
  // Own descriptors, so that closing the streams leaves standard input and output open.
  terminal->out_ = fdopen(fcntl(outFd, F_DUPFD_CLOEXEC, 3), "w");
  terminal->in_ = fdopen(fcntl(inFd, F_DUPFD_CLOEXEC, 3), "r");
  if (terminal->out_ == nullptr || terminal->in_ == nullptr) return nullptr;
  terminal->screen_ = newterm(termName, terminal->out_, terminal->in_);
  if (terminal->screen_ == nullptr) return nullptr;
  terminal->SetUp();
  return terminal;
}

void CursesTerminal::SetUp() {
  StayOnTheNormalScreen(fileno(out_));
  // What the start-up output would have set: plain attributes.
  WriteAll(outFd_, Capability("sgr0"));
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  // Keys are read here; an update must never stop half-way because one is waiting.
  typeahead(-1);
  if (has_colors() && start_color() == OK) {
    colour_ = true;
    // Every cell has a pair of its own; pair 0, the terminal's own colours, is what curses
    // returns to after each update, and costs the fewest bytes that way.
    use_default_colors();
    sixteenColours_ = COLORS >= 16 && COLOR_PAIRS > 128;
    int foregrounds = sixteenColours_ ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < foregrounds; ++fg) {
        int pair = 1 + bg * foregrounds + fg;
        if (pair < COLOR_PAIRS) init_pair(pair, CursesColour(fg), CursesColour(bg));
      }
    }
  }
  utf8_ = LocaleIsUtf8();
  for (int byte = 0; byte < 256; ++byte) {
    auto c = static_cast<unsigned char>(byte);
    wchar_t glyph = static_cast<wchar_t>(Cp437ToUnicode(c));
    glyphs_[byte] = utf8_ && wcwidth(glyph) == 1 ? glyph : static_cast<wchar_t>(Cp437ToAscii(c));
  }
  escDelayMs_ = EscDelayFromEnvironment();
  ApplySize();
}

CursesTerminal::~CursesTerminal() {
  Close();
  if (screen_ != nullptr) delscreen(screen_);
  if (out_ != nullptr) fclose(out_);
  if (in_ != nullptr) fclose(in_);
}

void CursesTerminal::Close() {
  if (closed_ || screen_ == nullptr) return;
  closed_ = true;
  set_term(screen_);
  endwin();
  // endwin leaves the cursor on the bottom line; what follows the program should go on from
  // where its cursor stood, as it would on the PC.
  if (!tooSmall_) {
    WriteAll(outFd_, Capability("cup", modelCursor_.row - 1, modelCursor_.col - 1));
  }
}

void CursesTerminal::ApplySize() {
  winsize size = {};
  if (ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  tooSmall_ = LINES < kScreenRows || COLS < kScreenColumns;
  shownValid_ = false;
  shownVisibility_ = -1;
  clearok(curscr, TRUE);
  werase(stdscr);
  if (tooSmall_) {
    curs_set(0);
    mvwaddstr(stdscr, 0, 0, "The terminal is too small: it needs 80 columns and 25 rows.");
    wnoutrefresh(stdscr);
    doupdate();
  }
}

void CursesTerminal::PutCell(int index, uint8_t character, uint8_t attribute, bool defaultColours) {
  int fg = attribute & 15;
  int bg = (attribute >> 4) & 7;
  attr_t attrs = (attribute & 0x80) != 0 ? A_BLINK : A_NORMAL;
  wchar_t text[2] = {glyphs_[character], L'\0'};
  short pair = 0;  // the terminal's own colours
  if (defaultColours) {
    attrs = A_NORMAL;
  } else if (!colour_) {
    if (fg >= 8) attrs |= A_BOLD;
    if (bg == 7) attrs |= A_REVERSE;
  } else if (sixteenColours_) {
    pair = static_cast<short>(1 + bg * 16 + fg);
  } else {
    if (fg >= 8) attrs |= A_BOLD;
    pair = static_cast<short>(1 + bg * 8 + (fg & 7));
    // With only 63 pairs, light grey on light grey goes without its own: its text is drawn
    // black, plain blanks look the same either way.
    if (pair >= COLOR_PAIRS) {
      pair = static_cast<short>(1 + bg * 8);
      if (fg < 8) text[0] = L' ';
    }
  }
  cchar_t cell;
  setcchar(&cell, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, index / kScreenColumns, index % kScreenColumns, &cell);
}

void CursesTerminal::Draw() {
  if (tooSmall_) return;
  for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
    uint8_t character = model_[i * 2];
    uint8_t attribute = model_[i * 2 + 1];
    bool defaultColours = modelDefaults_[i];
    if (shownValid_ && shown_[i * 2] == character && shown_[i * 2 + 1] == attribute &&
        shownDefaults_[i] == defaultColours) {
      continue;
    }
    PutCell(i, character, attribute, defaultColours);
  }
  shown_ = model_;
  shownDefaults_ = modelDefaults_;
  shownValid_ = true;
  int visibility = modelCursor_.shown ? 1 : 0;
  if (visibility != shownVisibility_) {
    curs_set(visibility);
    shownVisibility_ = visibility;
  }
  // A hidden cursor may stay wherever the last update left it.
  leaveok(stdscr, modelCursor_.shown ? FALSE : TRUE);
  if (modelCursor_.shown) wmove(stdscr, modelCursor_.row - 1, modelCursor_.col - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::Present(std::span<const uint8_t, kScreenBytes> cells,
                             const DefaultColourMarks& defaultColours, CursorState cursor) {
  std::copy(cells.begin(), cells.end(), model_.begin());
  modelDefaults_ = defaultColours;
  modelCursor_ = cursor;
  if (this == programTerminal) NoteCursorForEndSignals(cursor);
  if (TakeResize()) ApplySize();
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
    while (TakeKey(pending_, utf8_, now >= lastInput_ + escDelay, key)) {
      if (!key.empty()) return key;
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

// Written straight to the terminal: curses would send it through standard output.
void CursesTerminal::Bell() {
  std::string sound = Capability("bel");
  WriteAll(outFd_, sound.empty() ? "\a" : sound);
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
  // Handlers first: curses leaves alone the signals that already have one.
  HandleEndSignals();
  std::unique_ptr<CursesTerminal> terminal =
      CursesTerminal::Open(STDIN_FILENO, STDOUT_FILENO, nullptr);
  if (terminal == nullptr) {
    ReleaseEndSignals();
    return nullptr;
  }
  restorePrefix = Capability("sgr0") + Capability("cnorm");
  NoteCursorForEndSignals(screenState.cursor);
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
