#include "cad/drawing_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "files/file_names.h"
#include "files/launch_files_chosen.h"
#include "files/launch_files_script.h"
#include "files/session_record.h"
#include "files/settings.h"
#include "files/settings_drawing.h"
#include "shared/text_file.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_names.h"
#include "util/dos/drive_links.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

// A note of the chosen file older than the session record is an earlier session's.
constexpr time_t kChosenFileSlack = 2;

// The directory part of a DOS path, with its backslash.
std::string DosDirectory(const std::string& dosPath) {
  return dosPath.substr(0, dosPath.rfind('\\') + 1);
}

// A file of this user's own, or nullopt when it is not there; a refusal throws.
std::optional<std::string> OwnFileIfThere(const std::string& dosPath) {
  try {
    return dos::ReadOwnFile(dosPath);
  } catch (const RunError& failure) {
    if (failure.code == kErrFileNotFound || failure.code == kErrPathNotFound) return std::nullopt;
    throw;
  }
}

time_t ModifiedTime(const std::string& dosPath) {
  struct stat st;
  return stat(dos::ToHostPath(dosPath).c_str(), &st) == 0 ? st.st_mtime : 0;
}

std::string LowerExtension(std::string_view name) {
  size_t slash = name.find_last_of("\\/");
  name = name.substr(slash == std::string_view::npos ? 0 : slash + 1);
  size_t dot = name.rfind('.');
  std::string extension(dot == std::string_view::npos ? "" : name.substr(dot));
  LowerCaseInPlace(extension);
  return extension;
}

// The existing regular file of a DOS path, found ignoring case, with its links resolved; a link
// that leads out of its drive or nowhere is no file of the drive.
std::optional<std::string> ExistingFile(const std::string& dosPath) {
  std::optional<dos::HostEntry> entry = dos::FindHostEntry(dosPath);
  if (!entry || !S_ISREG(entry->status.st_mode)) return std::nullopt;
  return dos::ResolvedInsideDrive(entry->path);
}

// The launcher's note of the chosen drawing, when it belongs to this session (not older than
// the session record beside it) and names a file of the drawing's extension. The file it names
// must still be the one listed, inside its drive: another put in its place meanwhile is
// refused, never opened instead.
std::optional<std::string> ChosenFile(const std::string& tempDos, const std::string& dosPath) {
  std::optional<::ChosenFile> noted = ReadChosenFile(tempDos);
  if (!noted) return std::nullopt;
  const std::string& chosen = noted->hostPath;
  std::string noteDos = tempDos + std::string(kChosenFileName);
  time_t record = ModifiedTime(tempDos + std::string(kSessionFileName));
  bool fresh = record != 0 && ModifiedTime(noteDos) + kChosenFileSlack >= record;
  if (!fresh || LowerExtension(chosen) != LowerExtension(dosPath)) return std::nullopt;
  std::optional<std::string> resolved = dos::ResolvedInsideDrive(chosen);
  struct stat st;
  bool same = resolved && stat(resolved->c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
              (!noted->identity || *noted->identity == dos::IdentityOf(st));
  if (!same) {
    throw RunError(kErrRefused, "the drawing " + chosen + " is no longer the file chosen");
  }
  return resolved;
}

std::string OpenDrawing(const std::string& name, std::string_view firstExtension,
                        const std::string& tempDos, std::string& note) {
  std::string dosPath = DrawingDosPath(name, firstExtension);
  if (std::optional<std::string> chosen = ChosenFile(tempDos, dosPath)) {
    note = "Opening " + dosPath + " as the launcher found it: " + *chosen;
    return *chosen;
  }
  std::optional<std::string> host = ExistingFile(dosPath);
  if (!host) throw RunError(kErrRefused, "the drawing " + dosPath + " is not there");
  note = "Opening " + dosPath + ": " + *host;
  return *host;
}

// The prototype's bytes copied into a file made anew: a drawing that stands there already,
// or a link planted in its place, is never written.
void CopyPrototype(const std::string& prototype, const std::string& drawing) {
  std::optional<dos::HostEntry> standing = dos::FindHostEntry(prototype);
  if (standing && !dos::ResolvedInsideDrive(standing->path)) {
    throw RunError(kErrRefused, "the prototype " + prototype + " leads out of its drive");
  }
  std::string bytes;
  try {
    bytes = dos::OpenShared(prototype, dos::Access::Read, dos::Sharing::DenyWrite).ReadAll();
  } catch (const RunError& failure) {
    throw RunError(kErrRefused, "the prototype " + prototype + " cannot be read (error " +
                                    std::to_string(failure.code) + ")");
  }
  if (!dos::ResolvedInsideDrive(dos::ToHostPath(drawing, true))) {
    throw RunError(kErrRefused, "the new drawing " + drawing + " would lie outside its drive");
  }
  dos::SharedFile file = dos::OpenShared(drawing, dos::Access::Write, dos::Sharing::DenyReadWrite,
                                         dos::Disposition::CreateNew);
  try {
    file.WriteAt(0, bytes);
    file.Close();
  } catch (const RunError&) {
    file.Delete();  // a half copy is no drawing
    throw;
  }
}

std::string BeginDrawing(const MenuAnswer& answer, std::string_view firstExtension,
                         std::string& note) {
  std::string dosPath = DrawingDosPath(answer.drawing, firstExtension);
  if (std::optional<std::string> host = ExistingFile(dosPath)) {
    note = "The new drawing " + dosPath + " exists already; it is opened as it is: " + *host;
    return *host;
  }
  if (answer.hasPrototype && !answer.prototype.empty()) {
    std::string prototype = DrawingDosPath(answer.prototype, firstExtension);
    try {
      CopyPrototype(prototype, dosPath);
    } catch (const RunError& failure) {
      if (failure.code == kErrRefused) throw;  // the prototype, which says so itself
      if (failure.code != kErrFileExists) {
        throw RunError(kErrRefused, "the new drawing " + dosPath + " cannot be made (error " +
                                        std::to_string(failure.code) + ")");
      }
    }
    std::optional<std::string> host = ExistingFile(dosPath);
    if (!host) throw RunError(kErrRefused, "the new drawing " + dosPath + " is not a regular file");
    note = "Began " + dosPath + " from the prototype " + prototype + ": " + *host;
    return *host;
  }
  // Without a prototype the CAD program begins the drawing under its name itself: where no
  // entry stands, not even a link, in a directory of the drive.
  std::optional<std::string> host = dos::ResolvedInsideDrive(dos::ToHostPath(dosPath, true));
  if (!host) {
    throw RunError(kErrRefused, "the new drawing " + dosPath +
                                    " cannot be made: a link stands in its place or its "
                                    "directory lies outside its drive");
  }
  note = "A new drawing " + dosPath + " without a prototype: " + *host;
  return *host;
}

bool IsUserScript(const std::vector<std::string>& arguments) {
  const std::string& script = arguments[1];
  return script.find_first_of("\\:") == std::string::npos &&
         EqualsIgnoringCase(script, arguments[0] + ".scr");
}

CadFiles FromLauncherScript(const std::string& scriptArgument, std::string_view firstExtension) {
  std::string scriptDos = dos::FullDosPath(scriptArgument);
  std::optional<std::string> text = OwnFileIfThere(scriptDos);
  if (!text) throw RunError(kErrRefused, "the launcher's script " + scriptDos + " is not there");
  std::vector<std::string_view> lines = SplitLines(*text, 1);
  MenuAnswer answer = ParseMenuAnswer(lines.empty() ? "" : lines.front());
  CadFiles files;
  if (answer.kind == MenuAnswer::Kind::Open) {
    files.drawing =
        OpenDrawing(answer.drawing, firstExtension, DosDirectory(scriptDos), files.note);
  } else if (answer.kind == MenuAnswer::Kind::New) {
    files.drawing = BeginDrawing(answer, firstExtension, files.note);
  } else {
    throw RunError(kErrRefused, "the line of " + scriptDos + " is none that the launcher writes");
  }
  return files;
}

}  // namespace

std::string FirstDrawingExtension() {
  const char* config = getenv("TARVELIN_CONFIG");
  if (config == nullptr || *config == '\0') return std::string(kDefaultDrawingExtension);
  return DrawingExtensions(ReadConfigText(config, dos::Sharing::DenyWrite), config).front();
}

std::string DrawingDosPath(std::string_view name, std::string_view firstExtension) {
  std::string path(name);
  size_t nameStart = path.find_last_of("\\:");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  if (path.find('.', nameStart) == std::string::npos) path += firstExtension;
  return UpperAscii(dos::FullDosPath(path));
}

CadFiles PrepareCadFiles(const std::vector<std::string>& arguments,
                         std::string_view firstExtension) {
  try {
    if (arguments.empty()) return {"", "", "No drawing"};
    if (arguments.size() != 2) {
      throw RunError(kErrRefused, "the arguments are none that the launcher's batch file gives");
    }
    if (!IsUserScript(arguments)) return FromLauncherScript(arguments[1], firstExtension);
    std::string scriptDos = UpperAscii(dos::FullDosPath(arguments[1]));
    std::optional<std::string> host = ExistingFile(scriptDos);
    if (!host) throw RunError(kErrRefused, "the script " + scriptDos + " is not there");
    return {"", *host, "The user's own script " + scriptDos + ": " + *host};
  } catch (const RunError& failure) {
    if (!failure.detail.empty()) throw;
    throw RunError(kErrRefused, "a name of the batch line or its script cannot be mapped (error " +
                                    std::to_string(failure.code) + ")");
  }
}
