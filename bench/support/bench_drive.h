#pragma once
// A drive of the DOS layer on a fresh temporary directory with the given directories and empty
// files (paths relative to it), removed at the end of its scope.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "util/dos/dos_state.h"

struct BenchDrive {
  BenchDrive(char letter, std::initializer_list<const char*> directories,
             std::initializer_list<const char*> files = {}) {
    char pattern[] = "/tmp/tarvelin-bench-XXXXXX";
    base = mkdtemp(pattern);
    for (const char* directory : directories) mkdir((base + "/" + directory).c_str(), 0755);
    for (const char* file : files)
      close(open((base + "/" + file).c_str(), O_WRONLY | O_CREAT, 0644));
    setenv("TARVELIN_DRIVES", (std::string(1, letter) + "=" + base).c_str(), 1);
    dos::ReloadState();
  }
  ~BenchDrive() { std::filesystem::remove_all(base); }
  BenchDrive(const BenchDrive&) = delete;
  BenchDrive& operator=(const BenchDrive&) = delete;

  std::string base;
};
