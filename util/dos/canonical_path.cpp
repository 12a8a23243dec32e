#include "util/dos/canonical_path.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <unordered_map>

namespace dos {

std::optional<std::string> CanonicalHostPath(const std::string& path) {
  int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char resolved[PATH_MAX];
  std::string procName = "/proc/self/fd/" + std::to_string(fd);  // printf's code is not needed
  ssize_t length = readlink(procName.c_str(), resolved, sizeof resolved - 1);
  close(fd);
  if (length > 0 && resolved[0] == '/') return std::string(resolved, static_cast<size_t>(length));
  // Without /proc (a bare chroot) the walk is the only way left.
  if (realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

const std::string& CanonicalRoot(const std::string& root) {
  struct Known {
    std::string path;
    bool resolved;
  };
  // Node-based, so the references handed out stay valid.
  static std::unordered_map<std::string, Known> roots;
  Known& known = roots[root];
  if (known.resolved) return known.path;
  // A root missing before may have been made since: only a resolved one is final.
  std::optional<std::string> canonical = CanonicalHostPath(root);
  known = {canonical.value_or(root), canonical.has_value()};
  return known.path;
}

}  // namespace dos
