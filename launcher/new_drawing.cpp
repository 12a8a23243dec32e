#include "launcher/new_drawing.h"

#include <string>

#include "launcher/dialogs.h"
#include "launcher/drawing_window.h"
#include "screen/console.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "shared/failure_message.h"
#include "util/dos/dos_aliases.h"
#include "util/dos/drive_links.h"
#include "util/dos/failure_cause.h"
#include "util/dos/paths.h"
#include "util/file_services.h"
#include "util/file_spec.h"
#include "util/pc_colors.h"
#include "util/strings.h"

namespace {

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
  // An alias names an existing file, or one that a colleague's new file may take at any time:
  // it is never made anew.
  if (dos::IsAliasShaped(parts.name)) return -1;
  // Made only where no link stands that leads out of the drive or nowhere, in a directory that
  // lies on the drive.
  std::string host = dos::ToHostPath(full);
  if (!dos::ResolvedInsideDrive(host)) {
    return dos::ResolvedInsideDrive(dos::HostParentOf(host)) ? -1 : 2;
  }
  choice.name = WithoutExtension(parts.name);
  bool here = parts.drive + ":" + parts.directory == STRIP2(CurrentDirectoryText());
  choice.newName = here ? choice.name : WithoutExtension(full);
  return 0;
}

int16_t CheckPrototype(const std::string& text, LaunchChoice& choice, std::string& failed) {
  if (text.empty()) return 0;
  std::string full;
  int16_t code = CheckedSpec(text, full);
  if (code == 0 && (!FileExists(full) || !dos::ResolvedInsideDrive(dos::ToHostPath(full)))) {
    code = 3;
  }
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

}  // namespace

bool EnterNewDrawing(LaunchChoice& choice) {
  ShowNewDrawingPrompt();
  for (;;) {
    std::string entry;
    if (!InputField(kKeyRow, 35, 31, entry)) {
      ShowCauseLine(kCauseLine, "");
      return false;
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
  return true;
}
