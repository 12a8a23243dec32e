#include "launcher/drawing_screen.h"

#include <string>
#include <vector>

#include "files/launch_files.h"
#include "files/session_record.h"
#include "files/settings_drawing.h"
#include "launcher/dialogs.h"
#include "launcher/dir_list.h"
#include "launcher/launcher_state.h"
#include "launcher/list_view.h"
#include "launcher/run_launcher.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_state.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "shared/failure_message.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_names.h"
#include "util/dos/failure_cause.h"
#include "util/dos/paths.h"
#include "util/file_services.h"
#include "util/strings.h"

namespace {

constexpr WindowRect kWindow = {5, 12, 21, 69};
constexpr int16_t kListCol = 16;
constexpr int16_t kKeyRow = 20;
constexpr int16_t kMessageRow = 21;
constexpr size_t kDirectoryTextWidth = 25;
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

// A text printed at a place with the cursor left shown after it.
void Announce(std::string_view text) {
  LocateCursor(kKeyRow, 32);
  SetConsoleColor(kWhite, kBlack);
  PrintText(text);
  SetCursorShown(true);
}

void BlankRow(int16_t row) {
  PrintAt(std::string(57, ' '), row, 12, kWhite, kBlack);
}

const std::vector<std::string>& DrawingExtensions() {
  return launcherState.settings.drawingExtensions;
}

// The extension without its dot, in capitals: "DWG".
std::string Shown(const std::string& extension) {
  return UpperAscii(extension.substr(1));
}

// " selects DWG, SCR or <DIR>     " with the site's drawing extensions, in its 31 columns and
// a blank before "SPACEBAR".
std::string SelectsText() {
  std::string kinds;
  for (const std::string& extension : DrawingExtensions()) kinds += Shown(extension) + ", ";
  std::string text = " selects " + kinds + "SCR or <DIR>";
  if (text.size() >= kSelectsWidth) text = " selects " + kinds + "SCR, <DIR>";
  if (text.size() >= kSelectsWidth) text = " selects drawing, SCR or <DIR>";
  text.resize(kSelectsWidth, ' ');
  return text;
}

void DrawKeyLines() {
  std::string newDrawing = " for new " + Shown(DrawingExtensions().front());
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

// Drive, ":" and the drive's current directory, padded or cut to 25 characters.
std::string CurrentDirectoryText() {
  std::string drive(1, CurrentDrive());
  return FitText(drive + ":" + CurrentDirectory(drive), kDirectoryTextWidth);
}

void DrawStatusLine(const DrawingScreen& screen) {
  PrintEntryStatus(6, 13, "File listing ", screen.view.selected, screen.list.count);
  PrintIn(" within ", kYellow);
  PrintIn(CurrentDirectoryText(), kLightCyan);
  LocateCursor(7, 13);
  int16_t mode = launcherState.settings.sortMode;
  bool sorted = mode >= kSortName && mode <= kSortSize;
  PrintIn(sorted ? "Sorted by " + SortModeTitle(mode) : std::string(14, ' '), kYellow);
  SetConsoleColor(kLightGrey, kBlack);
}

void ShowList(const DrawingScreen& screen) {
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
  FlushScreen();
  ReadDirList(screen.list);
  if (mode != kSortNone && !screen.list.emptyDirectory) {
    SortDirList(mode, screen.list.count, screen.list);
  }
  screen.view = FirstPage(screen.list.count);
  ShowList(screen);
}

void ClearListRows(DrawingScreen& screen) {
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

// Writes the session record and the launch files, and ends the launcher with the screen as it
// stands, for the CAD program that the batch file starts next.
[[noreturn]] void StartCad(const LaunchChoice& choice) {
  const LauncherState& state = launcherState;
  const JobRecord& job = state.selectedJob;
  WriteSessionRecord(state.settings.tempDir, {state.currentUser, job.description, job.jobNumber,
                                              job.subNumber, choice.name, choice.extension});
  BlankRow(kKeyRow);
  Announce("Loading Autocad...");
  WriteLaunchFiles(state.settings, choice);
  EndLauncher(0);
}

bool AtDriveRoot() {
  return CurrentDirectory(std::string(1, CurrentDrive())) == "\\";
}

void Choose(DrawingScreen& screen) {
  const std::string& entry = screen.list.entries[screen.view.selected];
  std::string name = STRIP2(entry.substr(0, 12));
  if (entry.compare(14, 5, "<DIR>") == 0) {
    // ".." of a drive root (its empty-directory entry) leads nowhere.
    bool enter = name == ".." ? !AtDriveRoot() : DirectoryExists(name);
    if (!enter) return;
    dos::ChangeDirectory(name);
    Reload(screen);
    return;
  }
  LowerCaseInPlace(name);
  std::string extension = DrawingExtensionOf(name, DrawingExtensions());
  if (extension.empty() && SSRCH(".scr", name)) extension = ".scr";
  if (extension.empty()) return;
  Field base = EXTRACT(name, ".", 1);
  LaunchChoice choice;
  choice.name = name.substr(base.start - 1, base.length);
  choice.mode = LaunchMode::ExistingFile;
  choice.extension = extension;
  BlankRow(kKeyRow);
  BlankRow(kMessageRow);
  Announce("Logging in...");
  StartCad(choice);
}

// A file specification without its extension: the text before the dot of its last name.
std::string WithoutExtension(const std::string& fileSpec) {
  size_t nameStart = fileSpec.rfind('\\') + 1;
  size_t dot = fileSpec.find('.', nameStart);
  std::string cut = fileSpec.substr(0, dot);
  LowerCaseInPlace(cut);
  return cut;
}

int16_t CheckedSpec(const std::string& text, std::string& full) {
  // A blank would split the batch file's line; a wildcard names no drawing.
  if (text.find_first_of(" *?") != std::string::npos) return -1;
  CheckedFileSpec checked = CHKFSPEC(text, DrawingExtensions().front());
  full = checked.full;
  return checked.code;
}

// The new drawing's name and how the CAD program is told it; the error code, 0 when valid.
int16_t CheckNewDrawing(const std::string& text, LaunchChoice& choice) {
  std::string full;
  int16_t code = CheckedSpec(text, full);
  if (code != 0) return code;
  FileSpecParts parts = PARSEFSP(full);
  if (parts.name == "*.*") return -1;
  // A new file under an existing file's alias would take that name from it.
  if (dos::NamesAnAlias(full)) return -1;
  choice.name = WithoutExtension(parts.name);
  bool here = parts.drive + ":" + parts.directory == STRIP2(CurrentDirectoryText());
  choice.newName = here ? choice.name : WithoutExtension(full);
  return 0;
}

int16_t CheckPrototype(const std::string& text, LaunchChoice& choice, std::string& failed) {
  if (text.empty()) return 0;
  std::string full;
  int16_t code = CheckedSpec(text, full);
  if (code == 0 && !FileExists(full)) code = 3;
  failed = code == 3 ? full : text;
  if (code != 0) return code;
  // A prototype of another extension than new drawings get keeps it, so that the CAD side
  // finds the file that was checked.
  std::string lower = full;
  LowerCaseInPlace(lower);
  std::string_view name = std::string_view(lower).substr(lower.rfind('\\') + 1);
  size_t dot = name.find('.');
  std::string extension = dot == std::string_view::npos ? "" : std::string(name.substr(dot));
  bool usual = extension == DrawingExtensions().front();
  choice.prototype = usual ? WithoutExtension(full) : lower;
  return 0;
}

// The error code, 0 when valid; failed is the specification that the code is about.
int16_t CheckEntry(const std::string& entry, LaunchChoice& choice, std::string& failed) {
  choice = LaunchChoice{};
  failed = entry;
  if (!SSRCH("=", entry)) return CheckNewDrawing(entry, choice);
  Field drawing = EXTRACT(entry, "=", 1);
  choice.hasPrototype = true;
  failed = entry.substr(drawing.start - 1, drawing.length);
  int16_t code = CheckNewDrawing(failed, choice);
  if (code != 0) return code;
  return CheckPrototype(entry.substr(entry.find('=') + 1), choice, failed);
}

// Why a specification's drive (code 1), directory (2) or prototype (3) cannot be found: the
// line on row 23, columns 12-69, below the window.
constexpr CauseLine kCauseLine{23, 12, 69};

std::string EntryCause(int16_t code, const std::string& spec) {
  std::string missing;
  if (code == 1) missing = spec.substr(0, 1) + ":\\";
  if (code == 2) missing = spec.substr(0, spec.rfind('\\') == 0 ? 1 : spec.rfind('\\'));
  if (code == 3) missing = spec;
  if (missing.empty()) return {};
  RunError failure(kErrPathNotFound);
  dos::ExplainMissing(failure, missing);
  return FailureCause(failure);
}

void ShowEntryError(int16_t code, const std::string& spec) {
  ShowCauseLine(kCauseLine, EntryCause(code, spec));
  SetConsoleColor(kBlinkingRed, kBlack);
  LocateCursor(kMessageRow, 35);
  ClearSpan(20, 69);
  SoundBell();
  switch (code) {
    case 1:
      PrintText("Invalid drive specification.");
      break;
    case 2:
      PrintText("Subdirectory does not exist.");
      break;
    case 3:
      PrintText("Prototype not found.");
      break;
    default:
      PrintText("Invalid file specification.");
  }
}

void ShowNewDrawingPrompt() {
  BlankRow(kKeyRow);
  BlankRow(kMessageRow);
  ShowPrompt(kKeyRow, 16, 20, 69, "Enter new drawing:");
  SetConsoleColor(kYellow, kBlack);
  LocateCursor(kMessageRow, 35);
  ClearSpan(20, 69);
  PrintKeyLine(kMessageRow, 35, {"", "(Press ", "ENTER", " for none)"});
}

void NewDrawing(DrawingScreen& screen) {
  ShowNewDrawingPrompt();
  LaunchChoice choice;
  for (;;) {
    std::string entry;
    if (!InputField(kKeyRow, 35, 31, entry)) {
      ShowCauseLine(kCauseLine, "");
      DrawTitleAndKeys();
      ShowList(screen);
      return;
    }
    if (entry.empty()) {
      choice = LaunchChoice{};
      break;
    }
    std::string failed;
    int16_t code = CheckEntry(entry, choice, failed);
    if (code == 0) break;
    ShowEntryError(code, failed);
  }
  ShowCauseLine(kCauseLine, "");
  // A file specification that names no drawing (".dwg") starts the CAD program with none.
  if (!choice.name.empty()) {
    choice.mode = LaunchMode::NewDrawing;
    choice.extension = DrawingExtensions().front();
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
    if (MoveInList(screen.view, key, screen.list.count, kListCol, screen.list.entries)) {
      DrawStatusLine(screen);
    } else if (key == KeyEnter) {
      Choose(screen);
    } else if (key == KeySpace) {
      NewDrawing(screen);
    } else if (key == KeyEsc || key.empty()) {
      break;
    } else if (int16_t mode = SortModeOfKey(key); mode >= 0) {
      launcherState.settings.sortMode = mode;
      Reload(screen);
    }
  }
  CloseWindow(kWindow, kLightGrey, kBlue);
}
