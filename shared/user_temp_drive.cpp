/*
 * Gives this process a T: drive by rewriting TARVELIN_DRIVES and loading the drive map again.
 */
#include "shared/user_temp_drive.h"

#include <stdlib.h>
#include <unistd.h>

#include "shared/state_directory.h"
#include "util/dos/dos_state.h"
#include "util/run_error.h"

std::string UserTempDirectory() {
  std::string directory = UserStateDirectory() + "/temp";
  MakePrivateDirectories(directory);
  RequirePrivateDirectory(directory);
  return directory;
}

void AddUserTempDrive() {
  dos::ReloadState();
  if (dos::FindDrive('T') != nullptr) return;
  std::string drives;
  // The variable is replaced whole, so the drives already mapped are written out first: C at
  // /srv/c gives "C=/srv/c;T=...".
  for (const dos::Drive& drive : dos::State().drives) {
    drives += std::string(1, drive.letter) + "=" + drive.root + ";";
  }
  drives += "T=" + UserTempDirectory();
  setenv("TARVELIN_DRIVES", drives.c_str(), 1);
  dos::ReloadState();
}
