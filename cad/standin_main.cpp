// Stands in for the CAD program on a demo site (installed there as acad.exe): shows which
// drawing it opens and what the launcher's script asks, begins a new drawing's file (from its
// prototype when there is one), and waits for a key, or TARVELIN_CAD_SECONDS seconds.
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cad/drawing_files.h"
#include "files/file_names.h"
#include "files/launch_files_script.h"
#include "files/settings.h"
#include "shared/program_top.h"
#include "shared/text_file.h"
#include "util/cp437.h"
#include "util/dos/dos_names.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/dos/shared_file.h"
#include "util/environment.h"
#include "util/file_services.h"
#include "util/run_error.h"
#include "util/strings.h"
#include "util/terminfo_value.h"

namespace {

using Clock = std::chrono::steady_clock;

void Show(const std::string& text) {
  std::string shown = LocaleIsUtf8() ? Cp437ToUtf8(text) : Cp437ToAsciiText(text);
  printf("%s\n", shown.c_str());
}

void ClearTerminal() {
  int error = 0;
  if (!isatty(STDOUT_FILENO) || setupterm(nullptr, STDOUT_FILENO, &error) != 0) return;
  char* clear = tigetstr(const_cast<char*>("clear"));
  if (IsUsableCapability(clear)) putp(clear);
}

std::string FullPath(const std::string& dosPath) {
  return UpperAscii(dos::FullDosPath(dosPath));
}

std::string DrawingPath(const std::string& name) {
  return DrawingDosPath(name, FirstDrawingExtension());
}

std::optional<std::string> ReadDosFile(const std::string& dosPath) {
  try {
    return ReadTextFile(dosPath, dos::Sharing::DenyWrite);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

void OpenDrawing(const std::string& name) {
  std::string path = DrawingPath(name);
  Show(FileExists(path) ? "Opening drawing " + path : "Drawing " + path + " is not there");
}

// As the CAD program does, a new drawing is its prototype's copy, or a drawing of its own.
void BeginDrawing(const MenuAnswer& answer) {
  std::string path = DrawingPath(answer.drawing);
  if (FileExists(path)) {
    Show("Drawing " + path + " exists already; it is opened as it is");
    return;
  }
  std::string content = "Drawing begun by the CAD stand-in\r\n";
  if (answer.hasPrototype && !answer.prototype.empty()) {
    std::string prototype = DrawingPath(answer.prototype);
    std::optional<std::string> copied = ReadDosFile(prototype);
    Show(copied ? "Beginning drawing " + path + " from the prototype " + prototype
                : "Prototype " + prototype + " not found; drawing " + path + " begun empty");
    if (copied) content = *copied;
  } else {
    Show("Beginning the new drawing " + path);
  }
  CreateWholeFile(path, content);
}

// The launcher's script is one user's own: one that another account could have written is
// refused, and the refusal says why.
std::optional<std::string> ReadScript(const std::string& path, bool launcherScript) {
  if (!launcherScript) return ReadDosFile(path);
  try {
    return dos::ReadOwnFile(path);
  } catch (const RunError& failure) {
    if (!failure.detail.empty()) throw;
    return std::nullopt;
  }
}

void FollowScript(const std::string& scriptName) {
  std::string path = FullPath(scriptName);
  bool launcherScript = SSRCH(kScriptFileName, path.substr(path.rfind('\\') + 1));
  std::optional<std::string> script = ReadScript(path, launcherScript);
  if (!script) {
    Show("Script " + path + " not found");
    return;
  }
  std::vector<std::string_view> scriptLines = SplitLines(*script, 20);
  MenuAnswer answer =
      launcherScript && !scriptLines.empty() ? ParseMenuAnswer(scriptLines.front()) : MenuAnswer{};
  Show("Script " + path + (launcherScript ? ", the answer to the start-up menu:" : ":"));
  for (std::string_view line : scriptLines) Show("    " + std::string(line));
  if (answer.kind == MenuAnswer::Kind::Open) OpenDrawing(answer.drawing);
  if (answer.kind == MenuAnswer::Kind::New) BeginDrawing(answer);
}

int WaitSeconds() {
  std::optional<long> seconds = EnvironmentNumber("TARVELIN_CAD_SECONDS");
  return seconds && *seconds >= 0 ? static_cast<int>(std::min(*seconds, 86400L)) : -1;
}

// A key on the terminal ends the wait; without a terminal, the end of the input does.
void WaitForKey(int seconds) {
  termios given{};
  bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &given) == 0;
  if (terminal) {
    termios raw = given;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  auto deadline = Clock::now() + std::chrono::seconds(seconds < 0 ? 0 : seconds);
  for (;;) {
    int timeout = -1;
    if (seconds >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      timeout = static_cast<int>(std::min<long long>(left.count(), 1000));
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&input, 1, timeout);
    if (ready > 0) {
      char bytes[64];
      (void)!read(STDIN_FILENO, bytes, sizeof bytes);  // a key, or the end of the input
      break;
    }
    // A failed wait (as under a faked clock) is tried again until the deadline.
    if (ready < 0 && errno != EINTR && seconds < 0) break;
  }
  if (terminal) {
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &given);
  }
}

void FollowArguments(int argc, char** argv) {
  if (argc < 2) Show("No drawing: it starts with an empty one.");
  if (argc >= 2) Show("Drawing: " + std::string(argv[1]));
  if (argc >= 3) FollowScript(argv[2]);
}

// A failure is shown, and the stand-in waits all the same, as a CAD program would.
int ShowFailure(const RunError& failure) {
  Show(failure.detail.empty() ? "Failure " + std::to_string(failure.code) +
                                    (failure.path.empty() ? "" : " (" + failure.path + ")")
                              : failure.detail);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  ClearTerminal();
  Show("CAD stand-in: the CAD program of this site would run now.");
  RunProgram(
      [&] {
        FollowArguments(argc, argv);
        return 0;
      },
      ShowFailure);
  int seconds = WaitSeconds();
  Show(seconds < 0 ? "Press any key to leave the CAD program."
                   : "Leaving in " + std::to_string(seconds) + " seconds (or press a key).");
  fflush(stdout);
  WaitForKey(seconds);
  return 0;
}
