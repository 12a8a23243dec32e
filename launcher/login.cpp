/*
 * Runs the log-in in two stages that share one failure count. AskName finds the user's line, from
 * NETUSER if that is set and not empty, otherwise from the keyboard, and stores the padded name in
 * launcherState. AskPassword then checks the password against that line, so it must come second.
 * Esc at a prompt or one failure too many ends the launcher, so LogIn returns just when both
 * stages have succeeded.
 */
#include "launcher/login.h"

#include <cstdlib>
#include <string>

#include "files/user_file.h"
#include "launcher/dialogs.h"
#include "launcher/launcher_state.h"
#include "launcher/run_launcher.h"
#include "screen/attributes.h"
#include "screen/console.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "util/strings.h"

namespace {

constexpr WindowRect kWindow{10, 20, 14, 61};
constexpr int16_t kFieldCol = 40;
constexpr int16_t kMessageRow = 17;
// Three failures in all, of the name and the password together, end the launcher.
constexpr int16_t kFailuresAllowed = 2;

void ShowWindow() {
  OpenWindow(kWindow);
  PrintAt("\xb5 Log-in Procedure \xc6", 9, 31, kYellow, kBlack);
  LocateCursor(14, 31);
  SetConsoleColor(kYellow, kBlack);
  PrintText("(Press ");
  SetConsoleColor(kWhite, kBlack);
  PrintText("ESC");
  SetConsoleColor(kYellow, kBlack);
  PrintText(" to abort)");
}

void ShowLabel(int16_t row, int16_t col, std::string_view label) {
  LocateCursor(row, col);
  SetConsoleColor(kWhite, kBlack);
  PrintText(label);
}

void ShowFailure(int16_t col, std::string_view what, int16_t failures) {
  PrintAt(std::string(what) + " not found - Attempt #" + std::to_string(failures), kMessageRow, col,
          kBlinkingLightRed, kBlue);
}

void ClearMessage(int16_t col) {
  // 40 blanks cover the longest message, "User password not found - Attempt #2", which has 36
  // characters. col must be the one the message was shown at.
  PrintAt(std::string(40, ' '), kMessageRow, col, kWhite, kBlue);
}

// The third failure: the screen wiped, and a name from the network gets its explanation.
[[noreturn]] void GiveUp(bool network) {
  WipeScreen(MakeAttr(kLightGrey, kBlue));
  LocateCursor(2, 1);
  SetCursorShown(false);
  if (network) {
    SetConsoleColor(kLightGrey, kBlue);
    PrintText("\a");
    PrintLine("User logged in to network not found in TARVELIN.UID");
    PrintLine("See network administrator for security upgrade.");
    PrintLine("");
  }
  EndLauncher(1);
}

void CountFailure(int16_t& failures, bool network) {
  // Tested before counting: the first two failures raise the count to 1 and 2 and return to show
  // their message, the third finds 2 and does not return.
  if (failures == kFailuresAllowed) GiveUp(network);
  ++failures;
}

// The name stage: the line of the name found. A name from NETUSER is taken as it is.
int16_t AskName(int16_t& failures, const char* netuser) {
  bool network = netuser != nullptr && *netuser != '\0';
  for (;;) {
    ShowLabel(11, 23, "Enter user name:");
    std::string name;
    if (network) {
      // Set again on each pass with no key awaited, so a network name that keeps failing runs
      // straight through to GiveUp.
      name = netuser;
      PrintAt(std::string(20, ' '), 11, kFieldCol, kWhite, kBlue);
      // The display is cut to the field's width, but the lookup gets the whole name.
      PrintAt(name.substr(0, kUserFieldWidth), 11, kFieldCol, kWhite, kBlue);
    } else if (!InputField(11, kFieldCol, kUserFieldWidth, name)) {
      AbortWithMessage("Log-in aborted by user.");
    }
    int16_t line = 0;
    bool notFound = true;
    FindUser(launcherState.settings, name, line, "", notFound, launcherState.defaultEntryLogin);
    if (notFound) {
      CountFailure(failures, network);
      ShowFailure(25, "User name", failures);
      continue;
    }
    LowerCaseInPlace(name);
    launcherState.currentUser = FitText(NAMECAS2(name), kCurrentUserWidth);
    ClearMessage(25);
    return line;
  }
}

void AskPassword(int16_t line, int16_t& failures, bool network) {
  for (;;) {
    ShowLabel(12, 22, "  Enter password:");
    std::string password;
    if (!InputField(12, kFieldCol, kUserFieldWidth, password, true)) {
      AbortWithMessage("Log-in aborted by user.");
    }
    bool notFound = true;
    // The name is empty here: the line from AskName tells which user the password belongs to.
    FindUser(launcherState.settings, "", line, password, notFound, launcherState.defaultEntryLogin);
    if (!notFound) return;
    CountFailure(failures, network);
    ShowFailure(23, "User password", failures);
  }
}

}  // namespace

void LogIn() {
  launcherState.defaultEntryLogin = kNoDefaultEntry;
  ShowWindow();
  // Passed by reference through both stages, so one wrong name leaves two password failures before
  // the end: the second of them gives up.
  int16_t failures = 0;
  const char* netuser = std::getenv("NETUSER");
  int16_t line = AskName(failures, netuser);
  AskPassword(line, failures, netuser != nullptr && *netuser != '\0');
  ClearMessage(23);
  // Reaches one row and column beyond kWindow on each side, which takes in the title on row 9.
  CLRAREA(9, 19, 15, 62, MakeAttr(kLightGrey, kBlue), 0);
}
