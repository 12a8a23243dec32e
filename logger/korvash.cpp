#include "logger/korvash.h"

#include <exception>
#include <new>
#include <optional>

#include "logger/log_session.h"
#include "logger/summary_console.h"
#include "shared/failure_message.h"
#include "shared/session_record.h"
#include "shared/settings.h"
#include "util/dos/mount_check.h"
#include "util/pc_colors.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

// The common end: the cursor goes to row 2, and a failure is shown on a cleared screen.
int FatalExit(const std::optional<std::string>& message) {
  MoveCursor(2, 1);
  if (!message) return 0;
  SetTextColor(kWhite, kBlue);
  ClearScreen();
  PrintSummaryLine(*message);
  PrintSummaryLine("");
  return 1;
}

int ShowSettingsError(const SettingsError& error) {
  SetTextColor(kWhite, kBlue);
  ClearScreen();
  PrintSummaryLine(error.message);
  return 1;
}

int RunCommand(std::string commandText) {
  Settings settings;
  try {
    settings = LoadLoggerSettings();
    // Before any shared file is opened: locks that stay on this workstation protect nothing.
    // The temporary directory holds this user's own files only, on whatever file system.
    if (auto refusal = dos::SharedLockRefusal({settings.logDir}, settings.trustedDrives)) {
      throw SettingsError(*refusal);
    }
  } catch (const SettingsError& error) {
    return ShowSettingsError(error);
  }
  if (commandText.empty()) return FatalExit(std::nullopt);
  LowerCaseInPlace(commandText);
  if (SSRCH("stop", commandText)) return LogSession(settings, false);
  if (SSRCH("lunch", commandText)) return LogSession(settings, true);
  if (SSRCH("restart", commandText)) {
    ResetStartTime(settings.sessionFile);
    return 0;
  }
  return FatalExit(std::nullopt);
}

}  // namespace

int RunLogger(std::string commandText) {
  OpenConsole();
  int status;
  try {
    status = RunCommand(std::move(commandText));
  } catch (const RunError& failure) {
    status = FatalExit(FailureMessage(failure));
  } catch (const std::bad_alloc&) {
    status = FatalExit(FailureMessage(kErrOutOfMemory));
  } catch (const std::exception&) {
    status = FatalExit(FailureMessage(kErrInternal));
  }
  CloseConsole();
  return status;
}
