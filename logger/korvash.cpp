#include "logger/korvash.h"

#include <optional>

#include "files/pending_store_booking.h"
#include "files/session_record.h"
#include "files/settings.h"
#include "logger/log_session.h"
#include "logger/summary_console.h"
#include "shared/failure_message.h"
#include "shared/program_top.h"
#include "shared/user_temp_drive.h"
#include "util/dos/mount_check.h"
#include "util/pc_colors.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

// The common end: the cursor goes to row 2, and a failure is shown on a cleared screen, its
// cause on the line after its message.
int FatalExit(const std::optional<RunError>& failure) {
  MoveCursor(2, 1);
  if (!failure) return 0;
  SetTextColor(kWhite, kBlue);
  ClearScreen();
  PrintSummaryLine(FailureMessage(*failure));
  std::string cause = ExitScreenCause(*failure);
  if (!cause.empty()) PrintSummaryLine(cause);
  PrintSummaryLine("");
  return 1;
}

int ShowSettingsError(const RunError& failure) {
  SetTextColor(kWhite, kBlue);
  ClearScreen();
  PrintSummaryLine(failure.detail);
  std::string cause = ExitScreenCause(failure);
  if (!cause.empty()) PrintSummaryLine(cause);
  return 1;
}

// Run by hand, outside a session, the logger takes the T: drive that a session would give it.
void TakeUserTempDrive() {
  try {
    AddUserTempDrive();
  } catch (const RunError&) {
    // Without it a temp of t:\ is a path not found, which the settings say.
  }
}

int RunCommand(std::string commandText) {
  TakeUserTempDrive();
  Settings settings = LoadLoggerSettings();
  // Before any shared file is opened: locks that stay on this workstation protect nothing.
  // The temporary directory holds this user's own files only, on whatever file system.
  if (auto refusal = dos::SharedLockRefusal({settings.logDir}, settings.trustedDrives)) {
    throw RunError(kErrSettings, *refusal);
  }
  LowerCaseInPlace(commandText);
  // Each word books what is pending first (the stop and the lunch within their booking).
  if (SSRCH("stop", commandText)) return LogSession(settings, false);
  if (SSRCH("lunch", commandText)) return LogSession(settings, true);
  for (const std::string& line : BookPending(settings)) PrintSummaryLine(line);
  if (SSRCH("restart", commandText)) {
    ResetStartTime(settings.sessionFile);
    return 0;
  }
  if (SSRCH("pending", commandText)) {
    for (const std::string& line : PendingListing(settings)) PrintSummaryLine(line);
    return 0;
  }
  return FatalExit(std::nullopt);
}

}  // namespace

int RunLogger(std::string commandText) {
  OpenConsole();
  int status = RunProgram([&] { return RunCommand(std::move(commandText)); },
                          [](const RunError& failure) {
                            // Only the start reads the configuration.
                            if (failure.code == kErrSettings) {
                              return ShowSettingsError(failure);
                            }
                            return FatalExit(failure);
                          });
  CloseConsole();
  return status;
}
