#include "bench/drawings/drawing_drive.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "launcher/dir_list.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_state.h"

void UseAsDriveC(const std::string& root) {
  setenv("TARVELIN_DRIVES", ("C=" + root).c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");
  dos::ReloadState();
  dos::ChangeDirectory("C:\\");
}

std::string MakeDrawingDrive(const std::string& prefix, bool longNames, int count) {
  std::string root = std::filesystem::temp_directory_path() / (prefix + "-XXXXXX");
  if (mkdtemp(root.data()) == nullptr) std::exit(1);
  // Seeded anew in each call and drawn twice per file, size then date, so file 17 is alike in
  // every directory.
  std::mt19937 random(998);
  for (int i = 0; i < count; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, longNames ? "/Sheet %05d ground floor.dwg" : "/D%05d.DWG", i);
    int fd = open((root + name).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || ftruncate(fd, random() % 5000000) != 0) std::exit(1);
    timespec times[2] = {{static_cast<time_t>(400000000 + random() % 1000000000), 0}};
    times[1] = times[0];
    // Set after ftruncate, which would itself stamp the file with the present time.
    futimens(fd, times);
    close(fd);
  }
  UseAsDriveC(root);
  return root;
}
