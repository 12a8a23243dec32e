#pragma once
// End-to-end tests of full-screen programs: runs a program in a detached tmux session on a
// private server (its own socket, so no user's tmux is touched), sends it keys, and reads back
// the screen with its colours and the cursor. Every wait has a monotonic deadline.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One cell as tmux holds it. Colours are terminal colour numbers (0-7, 8-15 bright, up to 255),
// -1 for the terminal's default.
struct TerminalCell {
  std::string glyph = " ";  // UTF-8
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// Rows of cells, row 0 at the top.
using TerminalCells = std::vector<std::vector<TerminalCell>>;

struct TerminalCursor {
  int row;  // from 1
  int col;  // from 1
  bool visible;
};

inline constexpr std::chrono::milliseconds kE2eTimeout{30000};

class TmuxSession {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    std::string term = "xterm-256color";
    std::string locale = "C.UTF-8";
    std::vector<std::string> environment;  // NAME=value, for the program
    // The shell around the program. A terminal's Ctrl-C reaches it too: sh ends at once, which
    // hangs the terminal up; bash, as a login shell does, waits for the program's end instead.
    std::string shell = "sh";
  };

  // Starts the program (argv) in a new detached session. The program runs under a small shell
  // that notes the terminal modes before and after it and its exit status, and then keeps the
  // pane open for ten minutes, so that what the program left on screen can still be read.
  explicit TmuxSession(const std::vector<std::string>& command);
  TmuxSession(const std::vector<std::string>& command, const Options& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux's names ("Escape", "Enter", "BSpace", "Home", "F2", "C-c", ...).
  void SendKeys(const std::vector<std::string>& keyNames);
  // Text typed literally.
  void SendText(std::string_view text);
  // Raw bytes, as some other terminal would send them.
  void SendBytes(std::string_view bytes);
  void Resize(int columns, int rows);

  // The screen as UTF-8 text, one string per row, trailing blanks kept.
  std::vector<std::string> Lines();
  // Cleared cells at the end of a row come back as default blanks: tmux does not give them out.
  TerminalCells Cells();
  // Text of a row from a column on (both from 1), count cells long.
  std::string Text(int row, int col, int count);
  TerminalCursor Cursor();
  // Whether the pane shows the terminal's alternate screen.
  bool AlternateScreen();
  // A tmux format (such as "#{pane_width}") for the pane.
  std::string Format(const std::string& format);

  // Waits until condition holds, checking the screen again and again; false at the deadline.
  bool WaitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kE2eTimeout);
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = kE2eTimeout);
  // Waits for the program to end; its exit status (128 + n after signal n), or none.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kE2eTimeout);
  // Ends the tmux server, as closing a terminal window does: the terminal hangs up under the
  // program. The screen cannot be read afterwards.
  void KillServer();
  // The process id of the program while it runs (its shell's child), 0 if there is none.
  int ProgramPid();
  // The terminal modes (stty -g) from before the program started and after it ended.
  std::string ModesBefore();
  std::string ModesAfter();

 private:
  std::string Tmux(const std::vector<std::string>& arguments);
  std::string ReadFile(const std::string& name);

  std::string directory_;
  std::string socket_;
  std::string target_ = "e2e";
};

// Text of a row from a column on (both from 1), count cells long.
std::string CellText(const TerminalCells& cells, int row, int col, int count);
