/*
 * Checks that a directory exists and, after a yes from the user, creates it with whatever parents
 * are missing. EnsureSubdirectory runs the dialog and leaves the creation to MakePath, whose
 * result is inverted: true means failure. Failed creations do not throw out of here; they travel
 * as a flag and a cause line, which the dialog shows.
 */
#include "launcher/subdirectory.h"

#include <vector>

#include "launcher/dialogs.h"
#include "screen/console.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "shared/failure_message.h"
#include "util/dos/dos_fs.h"
#include "util/dos/failure_cause.h"
#include "util/file_services.h"
#include "util/run_error.h"

namespace {

constexpr size_t kMaxPieces = 25;

void DropTrailingBackslash(std::string& path) {
  // "c:\" has 3 characters and keeps its backslash, as it would no longer name the root without
  // it; "c:\jobs\" becomes "c:\jobs".
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
}

// A creation that fails is only reported, not raised; its cause line is kept for the screen.
bool Created(std::string_view path, std::string* cause) {
  try {
    dos::MakeDirectory(path);
    return true;
  } catch (const RunError& failure) {
    if (cause != nullptr) *cause = FailureCause(failure);
    return false;
  }
}

// Why a directory is not found: not mapped, not searchable, or not there.
std::string MissingCause(std::string_view path) {
  RunError failure(kErrPathNotFound);
  dos::ExplainMissing(failure, path);
  return FailureCause(failure);
}

// "c:", "\jobs", "\new" for c:\jobs\new: everything before the first backslash, then each
// backslash with the name after it.
std::vector<std::string> Pieces(const std::string& path) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\', cut + 1)) {
    pieces.push_back(path.substr(start, cut - start));
    start = cut;
  }
  pieces.push_back(path.substr(start));
  return pieces;
}

void AskToCreate(const std::string& path) {
  SoundBell();
  LocateCursor(20, 6);
  SetCursorShown(false);
  ClearSpan(5, 76);
  SetConsoleColor(kYellow, kBlack);
  PrintText("Subdirectory not found.  Create ");
  SetConsoleColor(kLightCyan, kBlack);
  PrintText(path);
  PrintYesNo(" ? (", ")");
}

}  // namespace

bool EnsureSubdirectory(std::string& path) {
  DropTrailingBackslash(path);
  if (DirectoryExists(path)) return true;
  AskToCreate(path);
  ShowCauseLine(kListCauseLine, MissingCause(path));
  bool yes = AnswerYes();
  ShowCauseLine(kListCauseLine, "");
  if (!yes) return false;
  std::string cause;
  if (!MakePath(path, &cause)) return true;
  PrintAt("Unable to create " + path, 23, 20, kBlinkingLightRed, kBlue);
  // The cause is still empty when MakePath gave up on the number of pieces before trying any
  // creation, so the reason is looked up from the path.
  ShowCauseLine(kListCauseLine, cause.empty() ? MissingCause(path) : cause);
  return false;
}

bool MakePath(std::string path, std::string* cause) {
  DropTrailingBackslash(path);
  std::vector<std::string> pieces = Pieces(path);
  if (pieces.size() > kMaxPieces) return true;
  // Enough when only the last level is missing; otherwise the loop below starts again from the
  // top.
  if (Created(path, cause)) return false;
  std::string sofar = pieces[0];
  size_t failures = 0;
  for (size_t i = 1; i < pieces.size(); ++i) {
    sofar += pieces[i];
    if (!Created(sofar, cause)) ++failures;
  }
  // A level that fails does not stop the loop, since a parent that is already there may refuse
  // creation while those below it succeed. A path without a backslash has one piece, so 0 failures
  // equal 0 levels and it counts as failed.
  return failures == pieces.size() - 1 || !DirectoryExists(path);
}
