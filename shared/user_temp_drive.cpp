#include "shared/user_temp_drive.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/dos/dos_state.h"
#include "util/run_error.h"

namespace {

constexpr mode_t kPrivate = 0700;

std::string HomeDirectory() {
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* user = getpwuid(geteuid());
  if (user == nullptr || user->pw_dir == nullptr)
    throw RunError(kErrPathNotFound, "no home directory");
  return user->pw_dir;
}

std::string StateHome() {
  const char* given = getenv("XDG_STATE_HOME");
  if (given != nullptr && given[0] == '/') return given;
  return HomeDirectory() + "/.local/state";
}

void MakePrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), kPrivate) != 0 && errno != EEXIST) {
    throw RunError(kErrPathFileAccess, "cannot create " + path + ": " + strerror(errno));
  }
}

// Each missing directory on the way is created private.
void MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    MakePrivateDirectory(path.substr(0, slash));
  }
  MakePrivateDirectory(path);
}

}  // namespace

std::string UserTempDirectory() {
  std::string directory = StateHome() + "/tarvelin/temp";
  MakeDirectories(directory);
  struct stat st;
  if (lstat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    throw RunError(kErrPathFileAccess, directory + " is not a directory of this user's own");
  }
  if ((st.st_mode & 07777) != kPrivate && chmod(directory.c_str(), kPrivate) != 0) {
    throw RunError(kErrPathFileAccess, "cannot make " + directory + " private: " + strerror(errno));
  }
  return directory;
}

void AddUserTempDrive() {
  dos::ReloadState();
  if (dos::FindDrive('T') != nullptr) return;
  std::string drives;
  for (const dos::Drive& drive : dos::State().drives) {
    drives += std::string(1, drive.letter) + "=" + drive.root + ";";
  }
  drives += "T=" + UserTempDirectory();
  setenv("TARVELIN_DRIVES", drives.c_str(), 1);
  dos::ReloadState();
}
