// tarvelin-cad-open: the adapter that a site installs as its acad.exe to run a real CAD
// program. It reads the launcher's batch line and script, maps the DOS names to the host files,
// makes a new drawing from its prototype, and then becomes the site's CAD program (the command
// of tarvelin-cad-open.cfg beside it), started without a shell, with its output in a log of the
// user's own instead of on the terminal, and with SIGHUP ignored.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cad/drawing_files.h"
#include "cad/open_command.h"
#include "files/file_names.h"
#include "files/settings.h"
#include "shared/program_top.h"
#include "shared/state_directory.h"
#include "shared/text_file.h"
#include "util/cp437.h"
#include "util/dos/dos_fs.h"
#include "util/dos/drive_links.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

constexpr int kRefused = 2;
constexpr int kCannotStart = 126;
constexpr int kNotFound = 127;
constexpr int kReadingSeconds = 60;
constexpr const char* kLogName = "cad-open.log";

void Say(int fd, const std::string& text) {
  std::string line = "tarvelin-cad-open: " + Cp437ToUtf8(text) + "\n";
  (void)!write(fd, line.data(), line.size());
}

// A refusal stays on the terminal until the user has read it: the logger clears the screen.
int Refuse(const std::string& text) {
  Say(STDERR_FILENO, text);
  if (isatty(STDIN_FILENO)) {
    Say(STDERR_FILENO, "Press Enter to go on.");
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, kReadingSeconds * 1000) > 0) tcflush(STDIN_FILENO, TCIFLUSH);
  }
  return kRefused;
}

std::string CommandFile() {
  std::string self = dos::ProgramHostPath();
  return self.substr(0, self.rfind('/') + 1) + std::string(kCadCommandFileName);
}

std::string CommandText(const std::string& hostFile) {
  std::optional<std::string> dosFile = dos::FromHostPathAsNamed(hostFile);
  if (!dosFile) throw RunError(kErrRefused, "it lies on no drive of TARVELIN_DRIVES");
  try {
    // Read byte for byte: the command keeps its case and its backslashes.
    return ReadTextFile(*dosFile, dos::Sharing::DenyWrite, dos::LastLink::Follow);
  } catch (const RunError& failure) {
    if (failure.code == kErrFileNotFound) throw RunError(kErrRefused, "it is not there");
    throw RunError(kErrRefused, "it cannot be read (error " + std::to_string(failure.code) + ")");
  }
}

// A refusal of the command file names the file.
CadCommand ReadCommand(const std::string& hostFile) {
  try {
    return ParseCadCommand(CommandText(hostFile));
  } catch (RunError& refusal) {
    refusal.detail = "the CAD command of " + hostFile + ": " + refusal.detail;
    throw;
  }
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The CAD program's output goes into the log, one of the user's own files, appended to for each
// session. A log that fails the own-file checks is said so in one line, and the output goes
// nowhere: never into a file that another account may read or change.
void SendOutputToLog(const std::string& note, const std::vector<std::string>& arguments) {
  int fd = -1;
  try {
    std::string directory = UserStateDirectory();
    MakePrivateDirectories(directory);
    fd = dos::OpenOwnLog(directory, kLogName);
  } catch (const RunError& failure) {
    Say(STDERR_FILENO, "no log of the CAD program: " + failure.detail);
    fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
    return;
  }
  Say(fd, note);
  Say(fd, "running " + Joined(arguments));
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
}

// terminal: the standard error that the adapter was given, for a program that cannot start.
[[noreturn]] void Become(const std::vector<std::string>& arguments, int terminal) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // A closed terminal window must not end the CAD program without its save prompt: it goes on
  // running, and the session runner waits for it.
  signal(SIGHUP, SIG_IGN);
  execvp(argv[0], argv.data());
  int error = errno;
  std::string text = "cannot start " + arguments[0] + ": " + strerror(error);
  Say(STDERR_FILENO, text);
  if (terminal >= 0) dup2(terminal, STDERR_FILENO);
  Refuse(text);
  _exit(error == ENOENT ? kNotFound : kCannotStart);
}

// Checked once more just before the CAD program starts, and handed on resolved: the way to the
// file must stay inside its drive, links and all.
std::string InsideItsDrive(const std::string& hostPath) {
  if (hostPath.empty()) return hostPath;
  std::optional<std::string> resolved = dos::ResolvedInsideDrive(hostPath);
  if (!resolved) throw RunError(kErrRefused, hostPath + " leads out of its drive");
  return *resolved;
}

int OpenInCad(const std::vector<std::string>& arguments) {
  std::string commandFile = CommandFile();
  CadCommand command = ReadCommand(commandFile);
  CadFiles files = PrepareCadFiles(arguments, FirstDrawingExtension());
  if (!files.script.empty() && !command.takesScript) {
    return Refuse("the command of " + commandFile + " has no %s: the script " + files.script +
                  " cannot be handed to the CAD program");
  }
  files.drawing = InsideItsDrive(files.drawing);
  files.script = InsideItsDrive(files.script);
  std::vector<std::string> program = CommandArguments(command, files.drawing, files.script);
  int terminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  SendOutputToLog(files.note, program);
  Become(program, terminal);
}

}  // namespace

// Every failure is a refusal (status 2); a program that cannot start ends with 126 or 127, and
// one that starts ends with its own status.
int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return RunProgram([&] { return OpenInCad(arguments); },
                    [](const RunError& failure) {
                      return Refuse(failure.detail.empty()
                                        ? "failure " + std::to_string(failure.code)
                                        : failure.detail);
                    });
}
