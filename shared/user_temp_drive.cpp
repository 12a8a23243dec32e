#include "shared/user_temp_drive.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shared/state_directory.h"
#include "util/dos/dos_state.h"
#include "util/run_error.h"

namespace {

constexpr mode_t kPrivate = 0700;

}  // namespace

std::string UserTempDirectory() {
  std::string directory = UserStateDirectory() + "/temp";
  MakePrivateDirectories(directory);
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
