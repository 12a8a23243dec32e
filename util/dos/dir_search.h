#pragma once
// Directory searches as DOS sees a host directory: only entries with valid DOS names, in upper
// case; "." and ".." first except at a drive root; then the host's own order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct DirEntry {
  uint8_t attribute;  // 10h directory; 20h regular file, with 01h when this user may not write
  uint16_t time;      // DOS packed time of the modification, local, seconds rounded down to even
  uint16_t date;      // DOS packed date; times before 1980 are 1 January 1980 00:00:00
  uint32_t size;      // at most FFFFFFFFh
};

// The host names in hostDir that match the DOS pattern; the host error (errno) or 0.
int ListDirectory(const std::string& hostDir, bool atRoot, std::string_view pattern,
                  std::vector<std::string>& names);
// The host error (errno) of reading hostDir/name, or 0; ENOENT also for an entry that is neither
// a file nor a directory.
int ReadEntry(const std::string& hostDir, const std::string& name, DirEntry& entry);

}  // namespace dos
