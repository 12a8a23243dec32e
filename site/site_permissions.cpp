#include "site/site_permissions.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "util/run_error.h"

gid_t SiteGroup(const std::string& name) {
  struct group entry, *found = nullptr;
  std::vector<char> buffer(16384);
  if (getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    throw RunError(kErrRefused, "--group: there is no group " + name);
  }
  return found->gr_gid;
}

void ShareWithGroup(const std::filesystem::path& directory, gid_t group, mode_t mode) {
  // The group first: a change of group may clear the setgid bit.
  if (chown(directory.c_str(), static_cast<uid_t>(-1), group) != 0 ||
      chmod(directory.c_str(), mode) != 0) {
    throw RunError(kErrRefused, "cannot give " + directory.string() +
                                    " to the group: " + strerror(errno) + " (is this user in it?)");
  }
}
