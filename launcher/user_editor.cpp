#include "launcher/user_editor.h"

#include <optional>
#include <string>

#include "files/user_file.h"
#include "launcher/dialogs.h"
#include "launcher/launcher_state.h"
#include "launcher/list_view.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/terminal.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "util/strings.h"

namespace {

constexpr WindowRect kWindow{6, 13, 20, 68};
constexpr int16_t kListCol = 20;
constexpr int16_t kBlankLineWidth = 43;
constexpr int16_t kPromptRow = 20;
constexpr int16_t kMessageRow = 23;
constexpr std::string_view kNotValid = "This name and password not valid";

struct UserScreen {
  UserList list;
  ListView view;
  bool added = false;
};

// What the editor does after a dialog.
enum class Outcome { Done, Added, Stale };

const Settings& LauncherSettings() {
  return launcherState.settings;
}

// A list entry: the name as shown, three blanks, the password mask.
std::string MaskedEntry(std::string_view name) {
  return std::string(name) + "   " + std::string(kPasswordMask);
}

void DrawKeyLine() {
  PrintAt(std::string(56, ' '), kPromptRow, 13, kYellow, kBlack);
  PrintKeyLine(kPromptRow, 14,
               {"A", "dd new user  ", "E", "dit selected user  ", "D", "elete selected user"});
}

void DrawStatusLine(const UserScreen& screen) {
  PrintEntryStatus(7, 31, "User entry ", screen.view.selected, screen.list.count);
}

void OpenEditorWindow() {
  OpenWindow(kWindow);
  PrintAt("\xB5 Edit Tarvelin.uid \xC6", 5, 31, kYellow, kBlack);
  DrawKeyLine();
}

// The list from the file; the page and the selection start again unless a user was just added.
void LoadScreen(UserScreen& screen) {
  screen.list = LoadUserList(LauncherSettings());
  if (screen.added && screen.view.selected > 1) {
    screen.view.bottom = std::min<int16_t>(screen.list.count, kListRows);
  } else {
    screen.view = FirstPage(screen.list.count);
  }
  RedrawList(screen.view, kListCol, screen.list.lines);
  ShowBar(screen.view, kListCol, screen.list.lines);
  DrawStatusLine(screen);
}

void BlankPromptLine() {
  LocateCursor(kPromptRow, 14);
  ClearSpan(13, 68);
}

void ShowNotValid() {
  PrintAt(kNotValid, kMessageRow, 25, kBlinkingLightRed, kBlue);
}

// The prompt on the dialog row and its field; false (with the prompt line blanked) on Esc.
bool Ask(std::string_view prompt, int16_t fieldCol, std::string& text, bool masked) {
  ShowPrompt(kPromptRow, 14, 13, 68, prompt);
  text.clear();
  if (InputField(kPromptRow, fieldCol, kUserFieldWidth, text, masked)) return true;
  BlankPromptLine();
  return false;
}

void BlankMessageLine() {
  LocateCursor(kMessageRow, 14);
  ClearSpan(13, 68);
}

Outcome AddUserDialog() {
  for (;;) {
    std::string name, password;
    bool asked = Ask("Enter user name:", 31, name, false);
    PrintAt(std::string(33, ' '), kMessageRow, 25, kWhite, kBlue);
    if (!asked) return Outcome::Done;
    if (STRIP2(name).empty()) continue;
    do {
      if (!Ask("Enter password:", 30, password, true)) return Outcome::Done;
    } while (STRIP2(password).empty());
    if (IsDuplicateUser(LauncherSettings(), name, password)) {
      ShowNotValid();
      continue;
    }
    AppendUser(LauncherSettings(), name, password);
    BlankPromptLine();
    return Outcome::Added;
  }
}

bool SamePassword(std::string_view typed, std::string_view storedPassword) {
  return STRIP2(LowerCased(typed)) == PlainField(storedPassword, LauncherSettings().scrambleKey);
}

// The new password of entry index, once its current one was given. A password that the user
// already has, or that another line with the same name holds, is refused.
Outcome ChangePasswordDialog(UserList& list, int16_t index) {
  UserRecord current = RecordOf(list.stored[index]);
  std::string password, newPassword;
  for (;;) {
    bool asked = Ask("Enter password:", 30, password, true);
    BlankMessageLine();
    if (!asked) return Outcome::Done;
    if (STRIP2(password).empty()) continue;
    if (SamePassword(password, current.password)) break;
    ShowNotValid();
  }
  std::string name = PlainField(current.name, LauncherSettings().scrambleKey);
  for (;;) {
    bool asked = Ask("Enter new password:", 34, newPassword, true);
    BlankMessageLine();
    if (!asked) return Outcome::Done;
    if (STRIP2(newPassword).empty()) continue;
    if (!SamePassword(newPassword, current.password) &&
        !IsDuplicateUser(LauncherSettings(), name, newPassword)) {
      break;
    }
    ShowNotValid();
  }
  bool changed = RewriteUserFile(LauncherSettings(), list.stored, index, newPassword);
  BlankPromptLine();
  return changed ? Outcome::Done : Outcome::Stale;
}

Outcome DeleteUserDialog(UserScreen& screen) {
  if (!ConfirmDelete(13, 56)) return Outcome::Done;
  int16_t index = screen.view.selected;
  if (!RemoveUser(LauncherSettings(), index, screen.list.stored[index])) return Outcome::Stale;
  screen.list.stored.erase(screen.list.stored.begin() + index);
  RemoveFromList(screen.view, screen.list.lines, screen.list.count, kListCol, kBlankLineWidth);
  return Outcome::Done;
}

// The file changed elsewhere since the list was loaded: nothing was changed, the list is shown
// anew from the file.
void Reload(UserScreen& screen) {
  ShowNotValid();
  screen.added = false;
  OpenEditorWindow();
  LoadScreen(screen);
}

// Another account than the file's owner sees the list but changes nothing: the refusal stands
// where the dialogs' refusals do, cut to the row.
bool RefusedHere() {
  std::optional<std::string> refusal = UserFileChangeRefusal(LauncherSettings());
  if (!refusal) return false;
  constexpr size_t kRowRoom = kScreenColumns - 25 + 1;
  PrintAt(refusal->substr(0, kRowRoom), kMessageRow, 25, kBlinkingLightRed, kBlue);
  return true;
}

void AddUser(UserScreen& screen) {
  if (screen.list.count >= MaxUsers || RefusedHere()) return;
  Outcome outcome = AddUserDialog();
  DrawKeyLine();
  if (outcome != Outcome::Added) return;
  screen.added = true;
  LoadScreen(screen);
}

// The administrator's line 1 is neither edited nor deleted.
void EditOrDeleteUser(UserScreen& screen, const std::string& key) {
  if (screen.view.selected == 1) {
    SoundBell();
    return;
  }
  if (RefusedHere()) return;
  Outcome outcome = key == HotEdit ? ChangePasswordDialog(screen.list, screen.view.selected)
                                   : DeleteUserDialog(screen);
  DrawKeyLine();
  if (outcome == Outcome::Stale) {
    Reload(screen);
  } else if (key == HotEdit) {
    RedrawList(screen.view, kListCol, screen.list.lines);
    ShowBar(screen.view, kListCol, screen.list.lines);
  } else {
    DrawStatusLine(screen);
  }
}

// False when the editor is left.
bool ActOnKey(UserScreen& screen, const std::string& key) {
  if (MoveInList(screen.view, key, screen.list.count, kListCol, screen.list.lines)) {
    DrawStatusLine(screen);
  } else if (key == HotAdd) {
    AddUser(screen);
  } else if (key == HotEdit || key == HotDelete) {
    EditOrDeleteUser(screen, key);
  } else if (key == KeyEsc) {
    CloseWindow(kWindow, kLightGrey, kBlue);
    return false;
  }
  return true;
}

}  // namespace

UserList LoadUserList(const Settings& settings) {
  UserList list{{""}, {""}, 0};
  for (std::string& line : ReadStoredLines(settings)) {
    list.lines.push_back(MaskedEntry(NameCaseName(RecordOf(line).name, settings.scrambleKey)));
    list.stored.push_back(std::move(line));
  }
  list.count = static_cast<int16_t>(list.lines.size() - 1);
  if (list.count > 0) list.lines[1] = MaskedEntry(kPasswordMask);
  return list;
}

void UserEditor() {
  UserScreen screen;
  OpenEditorWindow();
  LoadScreen(screen);
  while (ActOnKey(screen, NextListKey(screen.added))) {
  }
}
