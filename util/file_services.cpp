// The directory and drive services, over the DOS layer.
#include "util/file_services.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "util/dos/dir_search.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_names.h"
#include "util/dos/host_dirs.h"
#include "util/dos/host_error.h"
#include "util/dos/paths.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

// Names go to the platform cut at 79 characters. A zero byte is not a cut: the DOS layer
// refuses it, so that the name cannot end early and name another file.
std::string PlatformName(std::string_view name) {
  return std::string(name.substr(0, 79));
}

// The full DOS path of a name, or nullopt for one that DOS refuses.
std::optional<std::string> CheckedFullPath(std::string_view dosPath) {
  try {
    return dos::FullDosPath(dosPath);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':';
}

}  // namespace

bool FileExists(std::string_view name) {
  std::string path = PlatformName(name);
  if (path.empty()) return false;
  try {
    // A test, not a read: a program file that the site installed as a link exists.
    dos::OpenShared(path, dos::Access::Read, dos::Sharing::DenyNone, dos::Disposition::OpenExisting,
                    dos::LastLink::Follow);
    return true;
  } catch (const RunError&) {
    return false;
  }
}

bool DirectoryExists(std::string_view path) {
  std::string p = PlatformName(path);
  if (p.empty() || p.find_first_of("?*") != std::string::npos) return false;
  if (p == "\\") return true;
  if ((p.size() == 2 || (p.size() == 3 && p[2] == '\\')) && p[1] == ':') {
    char letter = UpperAscii(p.substr(0, 1))[0];
    return letter == CurrentDrive() || dos::DriveRoot(letter).has_value();
  }
  // A last name that is a DOS name (no wildcards) stands for the one entry that a listing shows
  // under it, which the path lookup finds without a search.
  std::string_view name = std::string_view(p).substr(p.find_last_of("\\/:") + 1);
  if (dos::IsDosName(dos::WithoutTrailingBlanks(name))) {
    std::optional<std::string> full = CheckedFullPath(p);
    if (!full || !dos::DriveRoot((*full)[0])) return false;
    std::optional<dos::HostEntry> entry = dos::FindHostEntry(*full);
    return entry && S_ISDIR(entry->status.st_mode);
  }
  SearchRecord own;
  return FindFirst(own, p, kAttrDirectory) == 0 && (own.attribute & kAttrDirectory) != 0;
}

int FindFirst(SearchRecord& record, std::string_view pattern, uint8_t mask) {
  std::string p = PlatformName(pattern);
  if (p.empty()) return kDosFileNotFound;
  std::string::size_type cut = p.find_last_of("\\/");
  if (cut == std::string::npos && HasDriveLetter(p)) cut = 1;
  std::string dir = cut == std::string::npos ? "" : p.substr(0, cut + 1);
  std::string_view name = dos::WithoutTrailingBlanks(
      std::string_view(p).substr(cut == std::string::npos ? 0 : cut + 1));
  std::optional<std::string> full = CheckedFullPath(dir);
  if (!full || !dos::IsPathName(name, true) || !dos::DriveRoot((*full)[0])) return kDosPathNotFound;
  std::string host = dos::ToHostPath(*full);
  int error = dos::ListDirectory(host, full->size() == 3, name, record.hostNames, record.dosNames);
  if (error == ENOENT || error == ENOTDIR) return kDosPathNotFound;
  if (error != 0) return dos::CriticalErrorGuard(error, host);
  record.hostDir = host;
  record.mask = mask;
  record.position = 0;
  record.user = dos::CurrentUserIds();
  return FindNext(record);
}

int FindNext(SearchRecord& record) {
  while (record.position < record.hostNames.size()) {
    uint32_t at = record.position++;
    dos::DirEntry entry;
    // An entry that cannot be examined (gone since the search started, a link to itself or
    // into a directory this user may not read) is passed over: it must not end the search.
    if (dos::ReadEntry(record.hostDir, record.hostNames[at], record.user, entry) != 0) continue;
    if ((entry.attribute & kAttrDirectory) != 0 && (record.mask & kAttrDirectory) == 0) continue;
    record.attribute = entry.attribute;
    record.time = entry.time;
    record.date = entry.date;
    record.size = entry.size;
    record.name = record.dosNames[at];
    record.hostName = record.hostNames[at];
    record.identity = entry.identity;
    return 0;
  }
  return kDosNoMoreFiles;
}

uint8_t SearchAttribute(const SearchRecord& record) {
  return record.attribute;
}

namespace {

// value in width digits with leading zeros at text[at]; the packed fields always fit.
void PutDigits(std::string& text, size_t at, unsigned value, size_t width) {
  for (size_t i = width; i-- > 0; value /= 10) text[at + i] = static_cast<char>('0' + value % 10);
}

}  // namespace

// Written digit by digit: these run once for every entry that a directory listing shows.
std::string SearchDate(const SearchRecord& record) {
  std::string text = "00-00-0000";
  PutDigits(text, 0, (record.date >> 5) & 0x0F, 2);
  PutDigits(text, 3, record.date & 0x1F, 2);
  PutDigits(text, 6, 1980u + (record.date >> 9), 4);
  return text;
}

std::string SearchTime(const SearchRecord& record) {
  std::string text = "00:00:00";
  PutDigits(text, 0, record.time >> 11, 2);
  PutDigits(text, 3, (record.time >> 5) & 0x3F, 2);
  PutDigits(text, 6, 2u * (record.time & 0x1F), 2);
  return text;
}

std::string SearchName(const SearchRecord& record) {
  return record.name;
}

std::string SearchHostName(const SearchRecord& record) {
  return record.hostName;
}

dos::FileIdentity SearchIdentity(const SearchRecord& record) {
  return record.identity;
}

int32_t SearchSize(const SearchRecord& record) {
  return static_cast<int32_t>(record.size);
}

char CurrentDrive() {
  return dos::CurrentDriveLetter();
}

std::string CurrentDirectory(std::string_view drive) {
  char letter = drive.empty() ? CurrentDrive() : UpperAscii(drive.substr(0, 1))[0];
  std::optional<std::string> root = dos::DriveRoot(letter);
  struct stat st;
  if (!root || stat(root->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  return "\\" + dos::CurrentDir(letter);
}

void SetDrive(std::string_view drive) {
  if (drive.empty()) return;
  try {
    dos::SelectDrive(drive[0]);
  } catch (const RunError&) {
    // The state file could not be written; the drive is selected all the same.
  }
}

int RenameFile(std::string_view oldName, std::string_view newName) {
  std::string from = PlatformName(oldName), to = PlatformName(newName);
  if (from.empty() || to.empty()) return kDosFileNotFound;
  std::optional<std::string> fullFrom = CheckedFullPath(from), fullTo = CheckedFullPath(to);
  if (!fullFrom || !fullTo) return kDosPathNotFound;
  if (!dos::DriveRoot((*fullFrom)[0]) || !dos::DriveRoot((*fullTo)[0])) return kDosPathNotFound;
  if ((*fullFrom)[0] != (*fullTo)[0]) return kDosNotSameDevice;
  std::optional<std::string> asGiven = dos::HostPathAsGiven(*fullFrom);
  std::string hostFrom = asGiven.value_or(""), hostTo = dos::ToHostPath(*fullTo);
  // DOS never replaces an existing file by a rename. A file found with its names as given is
  // the one that the lookup finds; otherwise the lookup decides.
  int result = -1;
  if (asGiven) {
    result = renameat2(AT_FDCWD, hostFrom.c_str(), AT_FDCWD, hostTo.c_str(), RENAME_NOREPLACE);
  }
  if (result != 0) {
    hostFrom = dos::ToHostPath(*fullFrom);
    result = renameat2(AT_FDCWD, hostFrom.c_str(), AT_FDCWD, hostTo.c_str(), RENAME_NOREPLACE);
  }
  if (result != 0 && errno == EINVAL) {
    struct stat st;
    if (lstat(hostTo.c_str(), &st) == 0) return kDosAccessDenied;
    result = rename(hostFrom.c_str(), hostTo.c_str());
  }
  if (result == 0) {
    dos::NoteHostEntry(hostFrom, false);
    dos::NoteHostEntry(hostTo, true);
    return 0;
  }
  struct stat st;
  if (errno == ENOENT && lstat(hostFrom.c_str(), &st) == 0)
    return kDosPathNotFound;  // the target's directory
  return dos::CriticalErrorGuard(errno, hostFrom);
}

std::string ProgramPath() {
  std::string host = dos::ProgramHostPath();
  return host.empty() ? "" : dos::FromHostPath(host).value_or("");
}

std::string ProgramPathAsNamed() {
  std::string host = dos::ProgramHostPath();
  return host.empty() ? "" : dos::FromHostPathAsNamed(host).value_or("");
}
