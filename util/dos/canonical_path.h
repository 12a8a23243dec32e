#pragma once
// Canonical host paths asked of the kernel at once: the path opened without being read
// (O_PATH) and the name of the open file read back, rather than a walk that reads every
// component as a link.
#include <optional>
#include <string>

namespace dos {

// The canonical path of an existing host path, every link on the way and at its end resolved;
// nullopt with errno set when it cannot be resolved (ENOENT for a dangling link, ELOOP).
std::optional<std::string> CanonicalHostPath(const std::string& path);

// The canonical host path of a drive root, resolved on first use and kept for the process;
// the root as given when it cannot be resolved.
const std::string& CanonicalRoot(const std::string& root);

}  // namespace dos
