#pragma once
// Directory searches as DOS sees a host directory: every entry under its DOS name (its own name
// in upper case, or an alias: dos_aliases.h); "." and ".." first except at a drive root; then
// the host's own order.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Which file an entry is: the same device, inode and change time mean that nothing has put
// another file in its place, or changed what it is, since it was looked at.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{};
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};
FileIdentity IdentityOf(const struct stat& status);

struct DirEntry {
  uint8_t attribute;  // 10h directory; 20h regular file, with 01h when this user may not write
  uint16_t time;      // DOS packed time of the modification, local, seconds rounded down to even
  uint16_t date;      // DOS packed date; times before 1980 are 1 January 1980 00:00:00
  uint32_t size;      // at most FFFFFFFFh
  FileIdentity identity;  // of the file itself, a link inside the drive followed
};

// The names of hostDir's entries but "." and ".."; the host error (errno) or 0.
int ReadHostNames(const std::string& hostDir, std::vector<std::string>& names);
// The entries of hostDir whose DOS names match the DOS pattern, their host and DOS names side by
// side; the host error (errno) or 0.
int ListDirectory(const std::string& hostDir, bool atRoot, std::string_view pattern,
                  std::vector<std::string>& hostNames, std::vector<std::string>& dosNames);
// The ids whose permission bits apply to this process: looked up once per search, not for
// every entry.
struct UserIds {
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups;  // supplementary
};
UserIds CurrentUserIds();
// The host error (errno) of reading hostDir/name, or 0; ENOENT also for an entry that is neither
// a file nor a directory, and for a link that leads out of its drive or nowhere
// (drive_links.h). Read-only by the permission bits that apply to ids.
int ReadEntry(const std::string& hostDir, const std::string& name, const UserIds& ids,
              DirEntry& entry);

}  // namespace dos
