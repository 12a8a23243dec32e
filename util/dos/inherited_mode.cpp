/*
 * Copies group and permission bits from the containing directory onto an entry that already
 * exists, group before mode. Failures are ignored, so a refused change leaves the entry as it was.
 */
#include "util/dos/inherited_mode.h"

#include <sys/stat.h>
#include <unistd.h>

#include "util/dos/paths.h"

namespace dos {
namespace {

constexpr mode_t kReadWrite = 0666;

// The group first: on some systems a change of group clears the setgid bit.
void TakeGroup(int fd, const std::string& path, gid_t group) {
  struct stat st;
  int found = fd >= 0 ? fstat(fd, &st) : lstat(path.c_str(), &st);
  if (found != 0 || st.st_gid == group) return;
  // The owner argument -1 leaves the owner unchanged.
  [[maybe_unused]] int ignored = fd >= 0 ? fchown(fd, static_cast<uid_t>(-1), group)
                                         : lchown(path.c_str(), static_cast<uid_t>(-1), group);
}

}  // namespace

void InheritFilePermissions(int fd, const std::string& hostPath, unsigned allowed) {
  struct stat dir;
  if (stat(HostParentOf(hostPath).c_str(), &dir) != 0) return;
  TakeGroup(fd, hostPath, dir.st_gid);
  // A directory of mode 02775 gives 0664, or 0444 when allowed is 0444.
  [[maybe_unused]] int ignored = fchmod(fd, dir.st_mode & kReadWrite & allowed);
}

void InheritDirectoryPermissions(const std::string& hostPath) {
  struct stat parent;
  if (stat(HostParentOf(hostPath).c_str(), &parent) != 0) return;
  TakeGroup(-1, hostPath, parent.st_gid);
  // The mask 07777 keeps setgid and sticky bits too: 02775 stays 02775.
  [[maybe_unused]] int ignored = chmod(hostPath.c_str(), parent.st_mode & 07777);
}

}  // namespace dos
