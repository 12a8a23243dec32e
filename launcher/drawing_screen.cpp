/*
 * Runs the screen on which the user browses directories and picks a drawing or script to start.
 * The main loop hands each key first to the list movement, then to choosing, a new drawing,
 * leaving or sorting. The sort mode lives in the launcher's settings and the directory is the
 * drive's current one, so changing either is followed by a reload that reads both again. Before a
 * listed file is started, it is checked to be the same file that was listed.
 */
#include "launcher/drawing_screen.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "files/launch_files.h"
#include "files/settings_drawing.h"
#include "launcher/dialogs.h"
#include "launcher/dir_list.h"
#include "launcher/drawing_window.h"
#include "launcher/launcher_state.h"
#include "launcher/list_view.h"
#include "launcher/new_drawing.h"
#include "launcher/start_cad.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_state.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "util/dos/dos_fs.h"
#include "util/dos/drive_links.h"
#include "util/dos/paths.h"
#include "util/file_services.h"
#include "util/strings.h"

namespace {

constexpr WindowRect kWindow = {5, 12, 21, 69};
constexpr int16_t kListCol = 16;
constexpr size_t kSelectsWidth = 31;
constexpr size_t kNewDrawingWidth = 12;

struct DrawingScreen {
  FileList list;
  ListView view;
};

void PrintIn(std::string_view text, int16_t fg) {
  SetConsoleColor(fg, kBlack);
  PrintText(text);
}

// The extension without its dot, in capitals: "DWG".
std::string Shown(const std::string& extension) {
  // Needs an extension with at least its dot, as substr(1) throws on an empty text.
  return UpperAscii(extension.substr(1));
}

// " selects DWG, SCR or <DIR>     " with the site's drawing extensions, in its 31 columns and
// a blank before "SPACEBAR".
std::string SelectsText() {
  std::string kinds;
  for (const std::string& extension : DrawingExtensions()) kinds += Shown(extension) + ", ";
  std::string text = " selects " + kinds + "SCR or <DIR>";
  // A text of 31 columns would leave no blank before "SPACEBAR", hence the >=. With DWG alone the
  // first form has 26 characters; with DWG and DXF it has 31, so the second with 29 is used; three
  // such extensions make 34 there and lead to the general wording with 30.
  if (text.size() >= kSelectsWidth) text = " selects " + kinds + "SCR, <DIR>";
  if (text.size() >= kSelectsWidth) text = " selects drawing, SCR or <DIR>";
  text.resize(kSelectsWidth, ' ');
  return text;
}

void DrawKeyLines() {
  std::string newDrawing = " for new " + Shown(DrawingExtensions().front());
  // " for new DWG" fills the 12 columns exactly; a longer extension is cut.
  newDrawing.resize(kNewDrawingWidth, ' ');
  PrintKeyLine(kKeyRow, 13, {"ENTER", SelectsText(), "SPACEBAR", newDrawing});
  PrintKeyLine(kMessageRow, 13,
               {"", "Sorting keys:   ", "F2", " None    ", "F3", " Name    ", "F4", " Date    ",
                "F5", " Size "});
}

void DrawTitleAndKeys() {
  PrintAt("\xB5 File selection \xC6", 4, 33, kYellow, kBlack);
  DrawKeyLines();
}

void DrawStatusLine(const DrawingScreen& screen) {
  PrintEntryStatus(6, 13, "File listing ", screen.view.selected, screen.list.count);
  PrintIn(" within ", kYellow);
  PrintIn(CurrentDirectoryText(), kLightCyan);
  LocateCursor(7, 13);
  int16_t mode = launcherState.settings.sortMode;
  // The settings may hold a mode outside the three keys; blanks then wipe the words of an earlier
  // sorting.
  bool sorted = mode >= kSortName && mode <= kSortSize;
  PrintIn(sorted ? "Sorted by " + SortModeTitle(mode) : std::string(14, ' '), kYellow);
  SetConsoleColor(kLightGrey, kBlack);
}

void ShowList(const DrawingScreen& screen) {
  // Wipes the loading message, 33 characters on the same row, before the list is drawn there.
  PrintAt(std::string(34, ' '), 13, 24, kLightGrey, kBlack);
  RedrawList(screen.view, kListCol, screen.list.entries);
  ShowBar(screen.view, kListCol, screen.list.entries);
  DrawStatusLine(screen);
}

void Load(DrawingScreen& screen) {
  int16_t mode = launcherState.settings.sortMode;
  PrintAt(
      mode != kSortNone ? "Loading and sorting...please wait" : "      Loading...please wait      ",
      13, 24, kLightGrey, kBlack);
  // Reading and sorting can take a while, so the message has to reach the screen first.
  FlushScreen();
  ReadDirList(screen.list);
  // The line for an empty directory holds question marks for its date and time and is not sorted.
  // Without a sort mode SortDirList is not called at all, so directories stay where the search
  // found them.
  if (mode != kSortNone && !screen.list.emptyDirectory) {
    SortDirList(mode, screen.list.count, screen.list);
  }
  screen.view = FirstPage(screen.list.count);
  ShowList(screen);
}

void ClearListRows(DrawingScreen& screen) {
  // Overwrites the entries themselves, not just the screen, so a new Load has to follow before
  // anything is chosen.
  for (int16_t i = 1; i <= kListRows; ++i) screen.list.entries[i] = std::string(51, ' ');
  screen.view.top = 1;
  screen.view.bottom = kListRows;
  SetConsoleColor(kLightGrey, kBlack);
  PrintListLines(kListFirstRow, kListCol, 1, kListRows, screen.list.entries);
}

void Reload(DrawingScreen& screen) {
  ClearListRows(screen);
  Load(screen);
}

bool AtDriveRoot() {
  return CurrentDirectory(std::string(1, CurrentDrive())) == "\\";
}

// The extension that makes a listed file a drawing or a script: the DOS name's, when the host
// name's own last extension is the same ("FLAT.DXF~" shows as FLAT~1G4.DXF and is neither).
std::string ChosenExtension(const std::string& dosName, const std::string& hostName) {
  std::string extension = DrawingExtensionOf(dosName, DrawingExtensions());
  // The site's drawing extensions come first; a script is considered when none of them fits. The
  // caller passes dosName in lower case.
  if (extension.empty() && SSRCH(".scr", dosName)) extension = ".scr";
  std::string host = LowerCased(hostName);
  size_t dot = host.rfind('.');
  // A host name without a dot is refused as well. "plan.dwg" listed for "Plan.DWG" gives ".dwg".
  if (extension.empty() || dot == std::string::npos || host.substr(dot) != extension) return "";
  return extension;
}

// The listed entry's host file, links resolved, when the name still stands for the file that
// was listed, inside its drive.
std::optional<ChosenFile> StillListed(const FileList& list, int16_t index) {
  std::string dir = dos::ToHostPath(std::string(1, CurrentDrive()) + ":");
  // The slash is added unless the path already ends in one, as a root directory's does.
  std::string host = dir + (dir.back() == '/' ? "" : "/") + list.hostNames[index];
  std::optional<std::string> resolved = dos::ResolvedInsideDrive(host);
  struct stat status;
  // The order matters: the path must be resolved before stat can use it, and the file type and
  // identity are read from what stat filled in. The resolved path is what is returned, so the
  // links are not followed a second time by name.
  if (!resolved || stat(resolved->c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      !(dos::IdentityOf(status) == list.identities[index])) {
    return std::nullopt;
  }
  return ChosenFile{*resolved, list.identities[index]};
}

// The directory listed again, as after a new drawing, with the bar on the entry of the same
// DOS name if one is left.
void ListAgainAt(DrawingScreen& screen, const std::string& dosName) {
  ClearListRows(screen);
  Load(screen);
  // The entry may have moved in the new order, so it is looked for by name. If it is gone, the
  // first page that Load showed stays.
  for (int16_t i = 1; i <= screen.list.count; ++i) {
    if (STRIP2(screen.list.entries[i].substr(0, 12)) != dosName) continue;
    screen.view = PageAt(screen.list.count, i);
    ShowList(screen);
    return;
  }
}

void Choose(DrawingScreen& screen) {
  const std::string& entry = screen.list.entries[screen.view.selected];
  // A copy, because Reload and ListAgainAt replace the list that entry refers to, and the name is
  // still needed then.
  std::string name = STRIP2(entry.substr(0, 12));
  if (entry.compare(14, 5, "<DIR>") == 0) {
    // ".." of a drive root (its empty-directory entry) leads nowhere.
    bool enter = name == ".." ? !AtDriveRoot() : DirectoryExists(name);
    if (!enter) return;
    dos::ChangeDirectory(name);
    Reload(screen);
    return;
  }
  std::string lower = LowerCased(name);
  std::string extension = ChosenExtension(lower, screen.list.hostNames[screen.view.selected]);
  // Enter on another kind of file is ignored without a message.
  if (extension.empty()) return;
  // What the user chose is what opens: another file put under the name meanwhile is not.
  std::optional<ChosenFile> listed = StillListed(screen.list, screen.view.selected);
  if (!listed) {
    // Nothing is started for a changed file; the user sees the present state and can choose again.
    ListAgainAt(screen, name);
    return;
  }
  Field base = EXTRACT(lower, ".", 1);
  LaunchChoice choice;
  // start counts from 1 and substr from 0. For "flat.dwg" the first part starts at 1 with length 4
  // and gives "flat"; the extension travels separately.
  choice.name = lower.substr(base.start - 1, base.length);
  choice.mode = LaunchMode::ExistingFile;
  choice.extension = extension;
  choice.listed = *listed;
  BlankRow(kKeyRow);
  BlankRow(kMessageRow);
  Announce("Logging in...");
  StartCad(choice);
}

void NewDrawing(DrawingScreen& screen) {
  LaunchChoice choice;
  // When no drawing was entered, the title, key lines and list are drawn again from memory; the
  // directory is not read anew and the bar keeps its place.
  if (!EnterNewDrawing(choice)) {
    DrawTitleAndKeys();
    ShowList(screen);
    return;
  }
  Announce("Logging in...");
  BlankRow(kMessageRow);
  StartCad(choice);
}

int16_t SortModeOfKey(const std::string& key) {
  if (key == KeyF2) return kSortNone;
  if (key == KeyF3) return kSortName;
  if (key == KeyF4) return kSortDate;
  if (key == KeyF5) return kSortSize;
  // Tells the caller that the key is no sorting key; F2 is one, although its mode means no
  // sorting.
  return -1;
}

}  // namespace

void DrawingSelectionScreen() {
  DrawingScreen screen;
  OpenWindow(kWindow);
  DrawTitleAndKeys();
  Load(screen);
  for (;;) {
    std::string key = WaitKeyUpper();
    // True means that the key moved the bar, and then just the entry number in the status line has
    // to be renewed.
    if (MoveInList(screen.view, key, screen.list.count, kListCol, screen.list.entries)) {
      DrawStatusLine(screen);
    } else if (key == KeyEnter) {
      Choose(screen);
    } else if (key == KeySpace) {
      // The new drawing goes into the same flow as a listed file, ending in StartCad.
      NewDrawing(screen);
    } else if (key == KeyEsc || key.empty()) {
      break;
    } else if (int16_t mode = SortModeOfKey(key); mode >= 0) {
      // Stored before the reload, because Load and the status line take the mode from the
      // settings. The choice therefore outlasts this screen.
      launcherState.settings.sortMode = mode;
      Reload(screen);
    }
  }
  // Reached by Esc or an empty key. The current directory stays where the user went.
  CloseWindow(kWindow, kLightGrey, kBlue);
}
