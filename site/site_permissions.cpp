/*
 * Looks up the group and the administrator's account of a shared site and gives directories and
 * the user file to them. SiteGroup and AdministratorAccount turn names into ids, which
 * ShareWithGroup and GiveUserFile then set, with chown before chmod. A failure is thrown as
 * RunError with kErrRefused.
 */
#include "site/site_permissions.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "util/run_error.h"

gid_t SiteGroup(const std::string& name) {
  struct group entry, *found = nullptr;
  // The strings of the entry lie in this buffer, so only the plain number may leave the function.
  std::vector<char> buffer(16384);
  if (getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    throw RunError(kErrRefused, "--group: there is no group " + name);
  }
  return found->gr_gid;
}

// An owner of -1 makes chown leave the directory's owner as it is.
void ShareWithGroup(const std::filesystem::path& directory, gid_t group, mode_t mode, uid_t owner) {
  // The group first: a change of group may clear the setgid bit.
  if (chown(directory.c_str(), owner, group) != 0 || chmod(directory.c_str(), mode) != 0) {
    throw RunError(kErrRefused, "cannot give " + directory.string() +
                                    " to the group: " + strerror(errno) + " (is this user in it?)");
  }
}

uid_t AdministratorAccount(const std::string& owner) {
  if (owner.empty()) {
    if (geteuid() == 0) {
      throw RunError(kErrRefused,
                     "run by root, init --group needs --owner ACCOUNT: the administrator's "
                     "account, which alone may change the user file");
    }
    return geteuid();
  }
  struct passwd entry, *found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwnam_r(owner.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    throw RunError(kErrRefused, "--owner: there is no account " + owner);
  }
  // Ids are compared, not names: account 1000 may name itself, but naming 1001 is refused unless
  // root runs this.
  if (geteuid() != 0 && found->pw_uid != geteuid()) {
    throw RunError(kErrRefused, "--owner: only root can give the user file to another account");
  }
  return found->pw_uid;
}

void GiveUserFile(const std::filesystem::path& file, uid_t owner, gid_t group) {
  if (chown(file.c_str(), owner, group) != 0 || chmod(file.c_str(), 0640) != 0) {
    throw RunError(kErrRefused,
                   "cannot give " + file.string() + " to the administrator: " + strerror(errno));
  }
}
