#include "util/dos/drive_links.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "util/dos/dos_state.h"
#include "util/dos/paths.h"

namespace dos {
namespace {

bool Within(std::string_view path, std::string_view root) {
  if (root == "/") return true;
  return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

// The root of the mapped drive that hostPath is spelt under, as mapped (the DOS layer makes
// every host path of a drive from it) or resolved (a path resolved here once); the longest one
// wins.
std::optional<std::string> DriveRootOf(const std::string& hostPath) {
  std::optional<std::string> found;
  for (const Drive& drive : State().drives) {
    for (const std::string* root : {&drive.root, &CanonicalRoot(drive.root)}) {
      if (Within(hostPath, *root) && (!found || root->size() > found->size())) found = *root;
    }
  }
  return found;
}

}  // namespace

std::optional<std::string> ResolvedInsideDrive(const std::string& hostPath) {
  std::optional<std::string> spelt = DriveRootOf(hostPath);
  if (!spelt) return std::nullopt;
  const std::string& root = CanonicalRoot(*spelt);
  std::optional<std::string> resolved = CanonicalHostPath(hostPath);
  if (!resolved) {
    struct stat st;
    // Something stands there (a dangling link, a loop) or the way to it is barred.
    if (errno != ENOENT || lstat(hostPath.c_str(), &st) == 0) return std::nullopt;
    std::string parent = HostParentOf(hostPath);
    if (!Within(parent, *spelt)) return std::nullopt;  // the drive's root itself is missing
    resolved = CanonicalHostPath(parent);
    if (!resolved) return std::nullopt;
    *resolved += (resolved->back() == '/' ? "" : "/") + std::string(HostNameOf(hostPath));
  }
  if (!Within(*resolved, root)) return std::nullopt;
  return resolved;
}

bool IsOutsideLink(const std::string& hostDir, const std::string& name) {
  std::string path = hostDir.back() == '/' ? hostDir + name : hostDir + "/" + name;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  return !ResolvedInsideDrive(path);
}

}  // namespace dos
