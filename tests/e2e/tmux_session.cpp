/*
 * Runs a program under a private tmux server and reads its screen by starting one tmux client for
 * each request. The constructor makes a temporary directory for the socket, the configuration and
 * the small files in which the wrapper shell leaves the terminal modes and the exit status.
 * Requests go through Tmux to Run, which spawns the client and collects its output; Cells turns
 * captured escape sequences into cells, and the waits poll such readers. The destructor ends the
 * server before removing the directory, because the socket lies in it.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs argv with the given environment additions; returns its standard output. A command that
// starts the tmux server writes into a log file instead: the server keeps the descriptors it
// was given, and a pipe held open by it would never end.
std::string Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                const std::string& logFile = "") {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // Without TMUX the client does not take itself to be inside a session the tests were started
    // from. LC_ALL goes because the callers add their own, and a name given twice has no certain
    // value.
    if (entry.rfind("TMUX=", 0) == 0 || entry.rfind("LC_ALL=", 0) == 0) continue;
    env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  // These arrays point into the strings of argv and env, so neither vector may change until the
  // program has been spawned.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (logFile.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // The actions run in the order they were added, so the write end is closed only after it has
  // been copied to standard output.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid;
  // The result is an error number and not -1 with errno; pid is set only when it is 0.
  int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or the read below would never see the end of the
  // output. With a log file nobody holds that end any more, so the read ends at once and waitpid
  // does the waiting.
  close(out[1]);
  std::string output;
  if (failed == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
    int status;
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  // Only a command that could not be started throws. One that ran and failed returns whatever it
  // printed, since its status is not passed on.
  if (failed != 0) throw std::runtime_error("cannot run " + argv[0]);
  return output;
}

// A final newline ends the last line and does not begin another, while empty lines in between are
// kept, so indexes match screen rows.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Applies one SGR sequence's parameters to the cell's attributes.
void ApplySgr(const std::string& parameters, TerminalCell& pen) {
  std::vector<int> values;
  std::istringstream stream(parameters);
  std::string part;
  while (std::getline(stream, part, ';')) values.push_back(part.empty() ? 0 : std::stoi(part));
  // A sequence without parameters, ESC [ m, means a reset, just as an empty parameter counts as 0.
  if (values.empty()) values.push_back(0);
  for (size_t i = 0; i < values.size(); ++i) {
    int v = values[i];
    if (v == 0) {
      // This resets the glyph too, which does not matter because ParseRow sets the glyph of each
      // cell itself.
      pen = TerminalCell();
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v == 5) {
      pen.blink = true;
    } else if (v == 25) {
      pen.blink = false;
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v >= 30 && v <= 37) {
      pen.fg = v - 30;
    } else if (v >= 90 && v <= 97) {
      // Bright colours follow the eight plain ones: 93 gives 93 - 90 + 8 = 11.
      pen.fg = v - 90 + 8;
    } else if (v == 39) {
      pen.fg = -1;
    } else if (v >= 40 && v <= 47) {
      pen.bg = v - 40;
    } else if (v >= 100 && v <= 107) {
      pen.bg = v - 100 + 8;
    } else if (v == 49) {
      pen.bg = -1;
    } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = values[i + 2];
      // Steps over the 5 and the colour number. In 38;5;11 the 5 would otherwise be taken for
      // blinking.
      i += 2;
    }
  }
}

// tmux writes each row's attributes as changes from where the row before left them.
std::vector<TerminalCell> ParseRow(const std::string& line, TerminalCell& pen) {
  std::vector<TerminalCell> row;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      size_t end = line.find_first_of("ABCDEFGHJKSTfmsu", i + 2);
      // A sequence without a final letter drops the rest of the row, as its end cannot be told.
      if (end == std::string::npos) break;
      if (line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), pen);
      i = end + 1;
      continue;
    }
    if (line[i] == '\x1b') {  // a character set switch such as ESC ( 0
      i += 3;
      continue;
    }
    auto lead = static_cast<unsigned char>(line[i]);
    // The first byte of a UTF-8 character gives its length: a frame glyph begins with 0xE2, which
    // lies from 0xE0 up to 0xF0, so it takes three bytes.
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    TerminalCell cell = pen;
    cell.glyph = line.substr(i, length);
    row.push_back(cell);
    i += length;
  }
  return row;
}

}  // namespace

TmuxSession::TmuxSession(const std::vector<std::string>& command)
    : TmuxSession(command, Options()) {}

// The tmux client returns once the session exists, while the program may still be starting, so
// callers have to wait for something on the screen before they read it.
TmuxSession::TmuxSession(const std::vector<std::string>& command, const Options& options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvelin-e2e.XXXXXX").string();
  // mkdtemp replaces the X letters in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  socket_ = directory_ + "/socket";
  {
    // The block closes the stream, so the whole configuration is on disk before tmux reads it.
    std::ofstream conf(directory_ + "/tmux.conf");
    // Without the status line the program gets every row of the window.
    conf << "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g remain-on-exit-format ''\n"
            "set -g default-terminal "
         << options.term << "\n";
  }
  std::string program;
  for (const std::string& part : command) program += " " + Quote(part);
  std::string dir = Quote(directory_);
  // The status file appears last and by a rename. Whoever sees it can therefore read a complete
  // number, and modes-after has already been written. The shell then turns into sleep, which keeps
  // the pane alive.
  std::string script = "stty -g > " + dir + "/modes-before;" + program + "; echo $? > " + dir +
                       "/status.tmp; stty -g > " + dir + "/modes-after; mv " + dir +
                       "/status.tmp " + dir + "/status; exec sleep 600";
  std::vector<std::string> argv = {"env", "TERM=" + options.term, "LC_ALL=" + options.locale};
  // These come after TERM and LC_ALL, so a test may override either, as the later assignment wins
  // in env.
  argv.insert(argv.end(), options.environment.begin(), options.environment.end());
  argv.insert(argv.end(), {options.shell, "-c", script});
  // A detached session has no terminal to take its size from, so the size is given here.
  std::vector<std::string> tmux = {"new-session", "-d",
                                   "-s",          target_,
                                   "-x",          std::to_string(options.columns),
                                   "-y",          std::to_string(options.rows)};
  tmux.insert(tmux.end(), argv.begin(), argv.end());
  Run(
      [&] {
        // The -f option keeps the user's own tmux configuration out of the tests.
        std::vector<std::string> full = {"tmux", "-S", socket_, "-f", directory_ + "/tmux.conf"};
        full.insert(full.end(), tmux.begin(), tmux.end());
        return full;
      }(),
      {"LC_ALL=" + options.locale}, directory_ + "/tmux.log");
}

void TmuxSession::KillServer() {
  // The destructor asks for the same again; that client then finds no server and fails, which Run
  // does not treat as an error.
  Tmux({"kill-server"});
}

TmuxSession::~TmuxSession() {
  // Run can throw, and an exception must not leave a destructor; the directory is removed in
  // either case.
  try {
    Tmux({"kill-server"});
  } catch (...) {
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"tmux", "-S", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The client always uses UTF-8, whatever locale the program under test was given, so frame
  // glyphs come back whole.
  return Run(argv, {"LC_ALL=C.UTF-8"});
}

void TmuxSession::SendKeys(const std::vector<std::string>& keyNames) {
  std::vector<std::string> args = {"send-keys", "-t", target_};
  args.insert(args.end(), keyNames.begin(), keyNames.end());
  Tmux(args);
}

void TmuxSession::SendText(std::string_view text) {
  // With -l the text is typed as it stands: "Enter" would be five letters, not a key.
  Tmux({"send-keys", "-t", target_, "-l", std::string(text)});
}

void TmuxSession::SendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", target_, "-H"};
  // Unsigned, so that a byte from 0x80 up prints as two digits and fits the buffer. ESC [ H is
  // sent as 1b 5b 48.
  for (unsigned char c : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    args.push_back(hex);
  }
  Tmux(args);
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", target_, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::vector<std::string> TmuxSession::Lines() {
  return SplitLines(Tmux({"capture-pane", "-p", "-N", "-t", target_}));
}

TerminalCells TmuxSession::Cells() {
  TerminalCells cells;
  TerminalCell pen;
  int width = std::stoi(Format("#{pane_width}"));
  for (const std::string& line :
       SplitLines(Tmux({"capture-pane", "-p", "-e", "-N", "-t", target_}))) {
    cells.push_back(ParseRow(line, pen));
    // tmux leaves out the cleared cells at the end of a row, whatever their colour.
    cells.back().resize(std::max<size_t>(cells.back().size(), width));
  }
  return cells;
}

std::string TmuxSession::Text(int row, int col, int count) {
  // Goes through Cells and not Lines, so that col and count mean cells even where glyphs take
  // several bytes.
  return CellText(Cells(), row, col, count);
}

std::string TmuxSession::Format(const std::string& format) {
  std::string value = Tmux({"display-message", "-p", "-t", target_, format});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

TerminalCursor TmuxSession::Cursor() {
  std::istringstream values(Format("#{cursor_x} #{cursor_y} #{cursor_flag}"));
  int x = 0, y = 0, flag = 0;
  values >> x >> y >> flag;
  // tmux counts from 0 and gives the column first: "39 11 1" becomes row 12, column 40, shown.
  return {y + 1, x + 1, flag != 0};
}

bool TmuxSession::AlternateScreen() {
  return Format("#{alternate_on}") == "1";
}

bool TmuxSession::WaitFor(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tried before the clock is looked at, so it runs at least once even with a
    // timeout of zero. A slow condition is not cut short.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitFor(
      [&] {
        // Rows are searched one by one, so text that wraps onto the next row is not found.
        for (const std::string& line : Lines()) {
          if (line.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

std::string TmuxSession::ReadFile(const std::string& name) {
  // A file that does not exist yet reads as an empty string.
  std::ifstream file(directory_ + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  std::string path = directory_ + "/status";
  if (!WaitFor([&] { return std::filesystem::exists(path); }, timeout)) return std::nullopt;
  return std::stoi(ReadFile("status"));
}

int TmuxSession::ProgramPid() {
  // env replaces itself with the shell, so the pane's process is the wrapper shell and the program
  // is its direct child.
  int shell = std::stoi(Format("#{pane_pid}"));
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Skips entries that are no processes, and processes that ended since the directory was
    // listed.
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold blanks and brackets, so read after the last.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    // A zombie has already ended and only waits to be collected by the shell, so it does not count
    // as running.
    if (parent == shell && state != "Z") return std::stoi(line.substr(0, line.find(' ')));
  }
  return 0;
}

std::string TmuxSession::ModesBefore() {
  return ReadFile("modes-before");
}

std::string TmuxSession::ModesAfter() {
  return ReadFile("modes-after");
}

std::string CellText(const TerminalCells& cells, int row, int col, int count) {
  std::string text;
  // A row off the screen gives an empty text, and a row that is too short gives fewer cells, so
  // comparisons fail without reading out of range. The column must be at least 1.
  if (row < 1 || row > static_cast<int>(cells.size())) return text;
  const std::vector<TerminalCell>& line = cells[row - 1];
  for (int c = col; c < col + count && c <= static_cast<int>(line.size()); ++c) {
    text += line[c - 1].glyph;
  }
  return text;
}
