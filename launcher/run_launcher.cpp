#include "launcher/run_launcher.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "files/heartbeat.h"
#include "files/pending_store.h"
#include "files/pending_store_unseen.h"
#include "files/session_record.h"
#include "launcher/dialogs.h"
#include "launcher/job_screen.h"
#include "launcher/launcher_state.h"
#include "launcher/login.h"
#include "launcher/title_screen.h"
#include "launcher/user_editor.h"
#include "screen/attributes.h"
#include "screen/console.h"
#include "screen/curses_terminal.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "shared/command_line.h"
#include "shared/failure_message.h"
#include "shared/program_top.h"
#include "shared/terminal_check.h"
#include "util/dos/mount_check.h"
#include "util/dos/own_file.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

constexpr int kGoOn = -1;

constexpr const char* kUsage =
    "Usage: tarvelin [-h | --help | --version]\n"
    "Log-in, job list and drawing list of a Tarvelin session; it writes the session record\n"
    "and the batch file that starts the CAD program. Run it on a terminal of 80x24 or more,\n"
    "usually through tarvelin-session. See tarvelin(1).\n";

// Before anything is drawn, the command line and the terminal: kGoOn, or the status to end with.
int CommandLineStatus(const std::vector<std::string>& args) {
  static constexpr OptionRule kRules[] = {kHelpOption, kVersionOption};
  CommandLine line = ParseCommandLine(args, kRules);
  if (AnswerHelpOrVersion(line, "tarvelin", kUsage)) return 0;
  RefuseOperands(line);
  RequireTerminal();
  return kGoOn;
}

struct PendingError {
  bool active = false;
  int code = 0;
  std::string message;
  std::string cause;  // the line after the message, when the cause is known
};

PendingError pendingError;

[[noreturn]] void ShowSettingsError(const RunError& failure) {
  SetConsoleColor(kWhite, kBlue);
  ClearConsole();
  PrintLine(failure.detail);
  std::string cause = ExitScreenCause(failure);
  if (!cause.empty()) PrintLine(cause);
  EndLauncher(1);
}

// Before any shared file is opened: locks that stay on this workstation protect nothing. The
// temporary directory holds this user's own files only, on whatever file system.
void RefuseClientSideLocks(const Settings& settings) {
  std::vector<std::string> directories = {settings.logDir, settings.jobDir};
  if (settings.securityOn) directories.push_back(settings.userDir);
  if (auto refusal = dos::SharedLockRefusal(directories, settings.trustedDrives)) {
    throw RunError(kErrSettings, *refusal);
  }
}

// Before the user chooses anything: a temporary directory in which another account could
// replace this user's session record is refused.
void RefuseOpenTempDirectory(const Settings& settings) {
  try {
    dos::CheckOwnDirectory(settings.tempDir + std::string(kSessionFileName));
  } catch (const RunError& failure) {
    RunError refusal = failure;
    refusal.code = kErrSettings;
    refusal.detail = FailureMessage(failure);
    throw refusal;
  }
}

// A session of this user's that still runs elsewhere must not be replaced: the launcher ends
// before its title screen and touches nothing. One left behind is moved out of the way first,
// unless the session runner that started this launcher did so already.
void RefuseLiveSession(const Settings& settings) {
  const char* own = std::getenv(kHeartbeatVariable);
  if (own != nullptr && own == HeartbeatFileOf(settings.tempDir)) return;
  std::optional<LiveSession> live;
  try {
    live = MoveLeftBehindRecord(settings, nullptr);
  } catch (const RunError&) {
    return;  // no heartbeat to be had: the record is replaced as it always was
  }
  if (!live) return;
  CloseProgramTerminal();
  std::fprintf(stderr, "%s\n", LiveSessionLine(*live).c_str());
  std::exit(1);
}

void EstablishUser() {
  if (!launcherState.settings.securityOn) {
    launcherState.currentUser = NetworkUser(std::getenv("NETUSER"));
    return;
  }
  for (;;) {
    LogIn();
    if (launcherState.defaultEntryLogin != kDefaultEntryLoggedIn) return;
    launcherState.defaultEntryLogin = kNoDefaultEntry;
    UserEditor();
  }
}

void MainSequence() {
  SETCOLOR(launcherState.savedFg, launcherState.savedBg);
  launcherState.settings = LoadSettings();
  RefuseClientSideLocks(launcherState.settings);
  RefuseOpenTempDirectory(launcherState.settings);
  RefuseLiveSession(launcherState.settings);
  LocateCursor(1, 1);
  SetCursorShown(false);
  ShowTitleScreen();
  ShowPendingNote(ListPendingFiles(launcherState.settings.tempDir).size());
  EstablishUser();
  JobSelectionScreen();
}

}  // namespace

std::string NetworkUser(const char* netuser) {
  return FitText(netuser != nullptr && *netuser != '\0' ? NAMECAS2(netuser) : "UNKNOWN",
                 kCurrentUserWidth);
}

void RunLauncher(const std::vector<std::string>& args) {
  int status =
      RunProgram([&] { return CommandLineStatus(args); },
                 [](const RunError& failure) { return ComplainAndEnd("tarvelin", failure); });
  if (status != kGoOn) std::exit(status);
  if (OpenProgramTerminal() == nullptr) {
    std::fprintf(stderr, "tarvelin: %s\n", TerminalRefusal().c_str());
    std::exit(1);
  }
  RunProgram(
      [] {
        MainSequence();
        return 0;
      },
      [](const RunError& failure) -> int {
        // Only the start reads the configuration, so a settings failure comes from there.
        if (failure.code == kErrSettings) ShowSettingsError(failure);
        pendingError = {true, failure.code, FailureMessage(failure), ExitScreenCause(failure)};
        FatalExit();
      });
  FatalExit();
}

void FatalErrorHandler(int code) {
  pendingError = {true, code, FailureMessage(code), {}};
  FatalExit();
}

// What the launcher leaves behind in the start-up colours is drawn in the terminal's own
// default colours, so that a light terminal is left light.
void FatalExit() {
  LocateCursor(2, 1);
  UseTerminalDefaultColours(true);
  int16_t attribute = MakeAttr(launcherState.savedFg, launcherState.savedBg);
  if (pendingError.active) {
    SetConsoleColor(launcherState.savedFg, launcherState.savedBg);
    ClearConsole();
    PrintLine(pendingError.message);
    if (!pendingError.cause.empty()) PrintLine(pendingError.cause);
    PrintLine("");
    EndLauncher(1);
  }
  WipeScreen(attribute);
  EndLauncher(0);
}

void AbortWithMessage(std::string_view message, int exitStatus) {
  UseTerminalDefaultColours(true);
  WipeScreen(MakeAttr(launcherState.savedFg, launcherState.savedBg));
  LocateCursor(2, 1);
  SetConsoleColor(launcherState.savedFg, launcherState.savedBg);
  PrintLine(message);
  EndLauncher(exitStatus);
}

void EndLauncher(int status) {
  CloseProgramTerminal();
  std::exit(status);
}
