// The drive and directory services, and the removal of files.
#include "util/dos/dos_fs.h"
#include "util/dos/host_dirs.h"
#include "util/dos/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/dos/dos_names.h"
#include "util/dos/dos_state.h"
#include "util/dos/drive_links.h"
#include "util/dos/host_error.h"
#include "util/dos/inherited_mode.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace dos {
namespace {

// Held while the file is removed, so that no one opens it meanwhile. A file that this user may
// only write is checked through a write open.
SharedFile HoldForRemoval(std::string_view dosPath) {
  try {
    return OpenShared(dosPath, Access::Read, Sharing::DenyReadWrite);
  } catch (const RunError& error) {
    if (error.code != kErrPathFileAccess) throw;
    return OpenShared(dosPath, Access::Write, Sharing::DenyReadWrite);
  }
}

}  // namespace

std::optional<std::string> DriveRoot(char letter) {
  const Drive* drive = FindDrive(letter);
  if (drive == nullptr) return std::nullopt;
  return drive->root;
}

char CurrentDriveLetter() {
  return State().current;
}

std::string CurrentDir(char letter) {
  const Drive* drive = FindDrive(letter);
  return drive != nullptr ? drive->dir : "";
}

bool SelectDrive(char letter) {
  Drive* drive = FindDrive(letter);
  if (drive == nullptr) return false;
  State().current = drive->letter;
  // A drive whose directory cannot be entered is still selected, as DOS selects it.
  [[maybe_unused]] int entered = chdir(HostCurrentDir(*drive).c_str());
  SaveState();
  return true;
}

void ChangeDirectory(std::string_view dosPath) {
  std::string full = FullDosPath(dosPath);
  Drive* drive = FindDrive(full[0]);
  if (drive == nullptr) throw PathError(kErrPathNotFound, full);
  std::string host = MatchHostPath(drive->root, std::string_view(full).substr(3));
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw PathError(kErrPathNotFound, full);
    NamingPath(full, [&] { ThrowHostError(errno, host); });
  }
  if (!S_ISDIR(st.st_mode)) throw PathError(kErrPathNotFound, full);
  // A directory that a link leads to out of the drive is not on it.
  if (!ResolvedInsideDrive(host)) throw PathError(kErrPathNotFound, full);
  if (drive->letter == State().current && chdir(host.c_str()) != 0) ThrowHostError(errno, host);
  drive->dir = UpperAscii(std::string_view(full).substr(3));
  SaveState();
}

void MakeDirectory(std::string_view dosPath) {
  NamingPath(dosPath, [&] {
    std::string host = ToHostPath(dosPath);
    if (mkdir(host.c_str(), 0700) != 0) ThrowHostError(errno, host);
    NoteHostEntry(host, true);
    InheritDirectoryPermissions(host);
  });
}

void RemoveFile(std::string_view dosPath) {
  NamingPath(dosPath, [&] { HoldForRemoval(dosPath).Delete(); });
}

}  // namespace dos
