#include "util/dos/replace_temps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "util/dos/dir_search.h"
#include "util/dos/host_dirs.h"
#include "util/dos/paths.h"
#include "util/dos/shared_file.h"

namespace dos {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// "tarvelin.job.3fa2c1" beside "tarvelin.job".
bool IsUniqueTempOf(std::string_view entry, std::string_view base) {
  if (entry.size() != base.size() + 7 || !entry.starts_with(base) || entry[base.size()] != '.') {
    return false;
  }
  for (char c : entry.substr(base.size() + 1)) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void RemoveIfUnheld(const std::string& name) {
  int fd = open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP && unlink(name.c_str()) == 0) NoteHostEntry(name, false);
    return;  // missing, or another user's that this one may not open: not ours to remove
  }
  struct stat opened, named;
  // Deleted while held, so that no replacement can take the name up meanwhile.
  if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && HoldTemp(fd) &&
      lstat(name.c_str(), &named) == 0 && SameFile(opened, named) && unlink(name.c_str()) == 0) {
    NoteHostEntry(name, false);
  }
  close(fd);
}

}  // namespace

bool HoldTemp(int fd) {
  return TryDenyAll(fd);
}

void RemoveUnheldTemps(const std::string& hostPath, const std::string& fixedTemp) {
  if (!fixedTemp.empty()) {
    RemoveIfUnheld(fixedTemp);
    return;
  }
  std::string dirPath = HostParentOf(hostPath);
  std::string base(HostNameOf(hostPath));
  std::vector<std::string> names;
  // A failure here is left to the replacement itself to say.
  if (ReadHostNames(dirPath, names) != 0) return;
  for (const std::string& name : names) {
    if (IsUniqueTempOf(name, base)) RemoveIfUnheld(dirPath + "/" + name);
  }
}

}  // namespace dos
