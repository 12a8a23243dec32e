/*
 * Helpers for the drawing window that print into its rows and fetch text from the launcher's
 * settings and the current drive and directory.
 */
#include "launcher/drawing_window.h"

#include "launcher/launcher_state.h"
#include "screen/console.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "util/file_services.h"
#include "util/pc_colors.h"
#include "util/strings.h"

namespace {

constexpr size_t kDirectoryTextWidth = 25;

}  // namespace

void BlankRow(int16_t row) {
  // 57 blanks from column 12 end at column 68, so whatever stands outside those columns stays.
  PrintAt(std::string(57, ' '), row, 12, kWhite, kBlack);
}

void Announce(std::string_view text) {
  LocateCursor(kKeyRow, 32);
  SetConsoleColor(kWhite, kBlack);
  PrintText(text);
  SetCursorShown(true);
}

const std::vector<std::string>& DrawingExtensions() {
  return launcherState.settings.drawingExtensions;
}

std::string CurrentDirectoryText() {
  std::string drive(1, CurrentDrive());
  return FitText(drive + ":" + CurrentDirectory(drive), kDirectoryTextWidth);
}
