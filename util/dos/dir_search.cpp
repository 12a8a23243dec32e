/*
 * Presents a host directory as DOS would list it. ListDirectory reads the host names, derives a
 * DOS name for each and keeps the pairs that match a pattern; ReadEntry then turns one such host
 * name into attribute, size, packed time and identity. The user's ids are fetched once by
 * CurrentUserIds and passed in, so that a listing need not ask for them per entry. Failures are
 * returned as errno values, with 0 for success.
 */
#include "util/dos/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "util/dos/dos_aliases.h"
#include "util/dos/dos_names.h"
#include "util/dos/drive_links.h"
#include "util/dos/host_dirs.h"

namespace dos {
namespace {

// The date holds years since 1980, month and day in 7, 4 and 5 bits; the time holds hour, minute
// and two-second steps. 2026-03-04 11:40:30 packs to 46, 3, 4 and 11, 40, 15.
void PackTime(time_t when, DirEntry& entry) {
  tm local{};
  localtime_r(&when, &local);
  int year = local.tm_year + 1900;
  if (year < 1980) {
    // Earlier years would be negative in the year field, so they become 1980-01-01 00:00.
    entry.date = (1 << 5) | 1;
    entry.time = 0;
    return;
  }
  if (year > 2107) {  // the last time that the packed form holds
    entry.date = (127 << 9) | (12 << 5) | 31;
    entry.time = (23 << 11) | (59 << 5) | 29;
    return;
  }
  entry.date = static_cast<uint16_t>(((local.tm_year + 1900 - 1980) << 9) |
                                     ((local.tm_mon + 1) << 5) | local.tm_mday);
  // A leap second of 60 would give step 30, one more than the format allows.
  entry.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                     (std::min(local.tm_sec, 59) / 2));
}

// By the permission bits that apply to this user, so that it holds for root as well.
bool WritableByUser(const struct stat& st, const UserIds& ids) {
  // The first class that fits decides alone: an owner without write permission gets false even if
  // the group may write.
  if (st.st_uid == ids.user) return (st.st_mode & S_IWUSR) != 0;
  bool inGroup = st.st_gid == ids.group ||
                 std::find(ids.groups.begin(), ids.groups.end(), st.st_gid) != ids.groups.end();
  return (st.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

}  // namespace

int ReadHostNames(const std::string& hostDir, std::vector<std::string>& names) {
  names.clear();
  // A short run's searches share what its lookups read; a long-lived program, which repeats
  // its searches, reads the directory as it is now.
  if (HostDirsTrusted()) {
    std::shared_ptr<const std::vector<std::string>> kept = HostNamesForLookup(hostDir);
    if (kept == nullptr) return errno;
    names = *kept;
    return 0;
  }
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) return errno;
  // readdir returns null both at the end and on failure, and only errno tells them apart. It is
  // saved before closedir, which may change it.
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  int error = errno;
  closedir(dir);
  return error;
}

int ListDirectory(const std::string& hostDir, bool atRoot, std::string_view pattern,
                  std::vector<std::string>& hostNames, std::vector<std::string>& dosNames) {
  hostNames.clear();
  dosNames.clear();
  std::vector<std::string> all;
  if (int error = ReadHostNames(hostDir, all); error != 0) return error;
  // DOS names are worked out from the whole directory before the pattern drops any, and dos[i]
  // belongs to all[i]. The two result lists keep the same pairing by index.
  std::vector<std::string> dos = DosNamesOf(all);
  std::string form = FcbForm(pattern);
  if (!atRoot) {
    for (const char* dots : {".", ".."}) {
      if (!MatchesFcbForm(dots, form)) continue;
      hostNames.emplace_back(dots);
      dosNames.emplace_back(dots);
    }
  }
  for (size_t i = 0; i < all.size(); ++i) {
    if (dos[i].empty() || !MatchesFcbForm(dos[i], form)) continue;
    hostNames.push_back(std::move(all[i]));
    dosNames.push_back(std::move(dos[i]));
  }
  return 0;
}

FileIdentity IdentityOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_ctim};
}

UserIds CurrentUserIds() {
  UserIds ids;
  ids.user = geteuid();
  ids.group = getegid();
  gid_t groups[256];
  int count = getgroups(256, groups);
  // On failure, such as more than 256 groups, the count is -1 and the list stays empty, leaving
  // only the effective group.
  ids.groups.assign(groups, groups + std::max(count, 0));
  return ids;
}

int ReadEntry(const std::string& hostDir, const std::string& name, const UserIds& ids,
              DirEntry& entry) {
  struct stat st;
  std::string path = hostDir.back() == '/' ? hostDir + name : hostDir + "/" + name;
  if (name == ".") {
    if (int error = StatHostPath(hostDir, st); error != 0) return error;
  } else if (int error = LstatHostPath(path, st); error != 0) {
    return error;
  }
  if (S_ISLNK(st.st_mode)) {
    // A link that leads out of its drive, or nowhere, is no entry of the drive.
    if (!ResolvedInsideDrive(path)) return ENOENT;
    // Follows the link, so that type, size and time are those of its target.
    if (stat(path.c_str(), &st) != 0) return errno;
  }
  if (S_ISDIR(st.st_mode)) {
    entry.attribute = 0x10;
    entry.size = 0;
  } else if (S_ISREG(st.st_mode)) {
    // 0x20 is the archive bit, and 0x21 adds the read-only bit.
    entry.attribute = WritableByUser(st, ids) ? 0x20 : 0x21;
    // The size field has 32 bits, so larger files show its highest value instead of a wrapped one.
    entry.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(st.st_size);
  } else {
    // Devices, pipes and sockets count as absent. Like the other failures, this returns before
    // entry is touched.
    return ENOENT;
  }
  PackTime(st.st_mtime, entry);
  entry.identity = IdentityOf(st);
  return 0;
}

}  // namespace dos
