#include "launcher/run_launcher.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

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
#include "shared/failure_message.h"
#include "shared/pending_store.h"
#include "shared/session_record.h"
#include "util/dos/mount_check.h"
#include "util/dos/own_file.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

struct PendingError {
  bool active = false;
  int code = 0;
  std::string message;
};

PendingError pendingError;

[[noreturn]] void ShowSettingsError(const SettingsError& error) {
  SetConsoleColor(kWhite, kBlue);
  ClearConsole();
  PrintLine(error.message);
  EndLauncher(1);
}

// Before any shared file is opened: locks that stay on this workstation protect nothing. The
// temporary directory holds this user's own files only, on whatever file system.
void RefuseClientSideLocks(const Settings& settings) {
  std::vector<std::string> directories = {settings.logDir, settings.jobDir};
  if (settings.securityOn) directories.push_back(settings.userDir);
  if (auto refusal = dos::SharedLockRefusal(directories, settings.trustedDrives)) {
    throw SettingsError(*refusal);
  }
}

// Before the user chooses anything: a temporary directory in which another account could
// replace this user's session record is refused.
void RefuseOpenTempDirectory(const Settings& settings) {
  try {
    dos::CheckOwnDirectory(settings.tempDir + std::string(kSessionFileName));
  } catch (const RunError& failure) {
    throw SettingsError(FailureMessage(failure));
  }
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
  try {
    launcherState.settings = LoadSettings();
    RefuseClientSideLocks(launcherState.settings);
    RefuseOpenTempDirectory(launcherState.settings);
  } catch (const SettingsError& error) {
    ShowSettingsError(error);
  }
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

void RunLauncher() {
  if (OpenProgramTerminal() == nullptr) {
    std::fprintf(stderr, "tarvelin: the terminal cannot be used\n");
    std::exit(1);
  }
  try {
    MainSequence();
  } catch (const RunError& failure) {
    pendingError = {true, failure.code, FailureMessage(failure)};
    FatalExit();
  } catch (const std::bad_alloc&) {
    FatalErrorHandler(kErrOutOfMemory);
  } catch (const std::exception&) {
    FatalErrorHandler(kErrInternal);
  }
  FatalExit();
}

void FatalErrorHandler(int code) {
  pendingError = {true, code, FailureMessage(code)};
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
