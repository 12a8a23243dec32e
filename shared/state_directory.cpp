/*
 * Works out where a user's state files live, and creates and checks such directories. The path
 * comes from the environment, or from the password database when HOME is of no use, and nothing is
 * created while it is computed. Creation accepts whatever already bears the name, so the ownership
 * check has to come after it.
 */
#include "shared/state_directory.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/run_error.h"

namespace {

std::string HomeDirectory() {
  const char* home = getenv("HOME");
  // A relative HOME is passed over like an unset one.
  if (home != nullptr && home[0] == '/') return home;
  const passwd* user = getpwuid(geteuid());
  if (user == nullptr || user->pw_dir == nullptr) {
    throw RunError(kErrPathNotFound, "no home directory");
  }
  return user->pw_dir;
}

void MakePrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    throw RunError(kErrPathFileAccess, "cannot create " + path + ": " + strerror(errno));
  }
}

}  // namespace

std::string UserStateDirectory() {
  const char* given = getenv("XDG_STATE_HOME");
  if (given != nullptr && given[0] == '/') return std::string(given) + "/tarvelin";
  return HomeDirectory() + "/.local/state/tarvelin";
}

void RequirePrivateDirectory(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so even a link to a directory of the user's own is refused.
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    throw RunError(kErrPathFileAccess, path + " is not a directory of this user's own");
  }
  if ((st.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0) {
    throw RunError(kErrPathFileAccess, "cannot make " + path + " private: " + strerror(errno));
  }
}

void MakePrivateDirectories(const std::string& path) {
  // Mostly all there already: one call tells, and only a missing parent needs the walk.
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return;
  // Starting at 1 skips the root's slash: /a/b/c makes /a, then /a/b, and the call after the loop
  // makes the last.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    MakePrivateDirectory(path.substr(0, slash));
  }
  MakePrivateDirectory(path);
}
