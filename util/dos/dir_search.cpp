#include "util/dos/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <unordered_map>

#include "util/dos/dos_aliases.h"
#include "util/dos/dos_names.h"
#include "util/dos/drive_links.h"

namespace dos {
namespace {

void PackTime(time_t when, DirEntry& entry) {
  tm local{};
  localtime_r(&when, &local);
  int year = local.tm_year + 1900;
  if (year < 1980) {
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
  entry.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                     (std::min(local.tm_sec, 59) / 2));
}

// By the permission bits that apply to this user, so that it holds for root as well.
bool WritableByUser(const struct stat& st, const UserIds& ids) {
  if (st.st_uid == ids.user) return (st.st_mode & S_IWUSR) != 0;
  bool inGroup = st.st_gid == ids.group ||
                 std::find(ids.groups.begin(), ids.groups.end(), st.st_gid) != ids.groups.end();
  return (st.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

struct Listing {
  dev_t device;
  ino_t inode;
  timespec modified;
  std::shared_ptr<const std::vector<std::string>> names;
};

constexpr size_t kMostListings = 64;
constexpr time_t kQuietSeconds = 2;

// The kernel's own clock, which stamps the file times: a faked clock in the process must not
// make a directory look quiet.
time_t KernelNow() {
  timespec now{};
  syscall(SYS_clock_gettime, CLOCK_REALTIME, &now);
  return now.tv_sec;
}

// A change stamps the directory with the time of the clock tick it falls in, so a listing read
// in the tick of the last change might miss a second change in that tick. A directory whose
// last change lies seconds back cannot meet that: any later change moves its time.
bool Quiet(const struct stat& st) {
  return st.st_mtim.tv_sec + kQuietSeconds <= KernelNow();
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::shared_ptr<const std::vector<std::string>> HostNamesForLookup(const std::string& hostDir) {
  static std::unordered_map<std::string, Listing> listings;
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0) return nullptr;
  auto found = listings.find(hostDir);
  if (found != listings.end() && found->second.device == st.st_dev &&
      found->second.inode == st.st_ino && SameTime(found->second.modified, st.st_mtim)) {
    return found->second.names;
  }
  auto names = std::make_shared<std::vector<std::string>>();
  if (ReadHostNames(hostDir, *names) != 0) return nullptr;
  if (!Quiet(st)) return names;
  if (listings.size() >= kMostListings) listings.clear();
  listings[hostDir] = {st.st_dev, st.st_ino, st.st_mtim, names};
  return names;
}

int ReadHostNames(const std::string& hostDir, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) return errno;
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
  ids.groups.assign(groups, groups + std::max(count, 0));
  return ids;
}

int ReadEntry(const std::string& hostDir, const std::string& name, const UserIds& ids,
              DirEntry& entry) {
  struct stat st;
  std::string path = hostDir.back() == '/' ? hostDir + name : hostDir + "/" + name;
  if (lstat(path.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) {
    // A link that leads out of its drive, or nowhere, is no entry of the drive.
    if (!ResolvedInsideDrive(path)) return ENOENT;
    if (stat(path.c_str(), &st) != 0) return errno;
  }
  if (S_ISDIR(st.st_mode)) {
    entry.attribute = 0x10;
    entry.size = 0;
  } else if (S_ISREG(st.st_mode)) {
    entry.attribute = WritableByUser(st, ids) ? 0x20 : 0x21;
    entry.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(st.st_size);
  } else {
    return ENOENT;
  }
  PackTime(st.st_mtime, entry);
  entry.identity = IdentityOf(st);
  return 0;
}

}  // namespace dos
