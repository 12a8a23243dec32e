#include "util/dos/failure_cause.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "util/dos/paths.h"

namespace dos {
namespace {

std::string AccountName() {
  const passwd* account = getpwuid(geteuid());
  return account != nullptr ? account->pw_name : "uid " + std::to_string(geteuid());
}

std::string GroupName(gid_t gid) {
  const group* entry = getgrgid(gid);
  return entry != nullptr ? entry->gr_name : "gid " + std::to_string(gid);
}

// Whether this process holds the group: a group added since the log-in is not held yet.
bool HoldsGroup(gid_t gid) {
  if (getegid() == gid) return true;
  int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
  count = getgroups(static_cast<int>(groups.size()), groups.data());
  for (int i = 0; i < count; ++i) {
    if (groups[static_cast<size_t>(i)] == gid) return true;
  }
  return false;
}

// The entry that refuses this account: the first directory on the way that it may not
// search, else the entry itself, else (for a name to be made) its directory.
std::string RefusingEntry(const std::string& hostPath) {
  for (size_t slash = hostPath.find('/', 1); slash != std::string::npos;
       slash = hostPath.find('/', slash + 1)) {
    std::string directory = hostPath.substr(0, slash);
    if (access(directory.c_str(), X_OK) != 0 && errno == EACCES) return directory;
  }
  struct stat st;
  if (lstat(hostPath.c_str(), &st) == 0) return hostPath;
  return HostParentOf(hostPath);
}

std::string ModeText(mode_t mode) {
  std::string text = S_ISDIR(mode) ? "d" : "-";
  const char letters[] = "rwx";
  for (int bit = 8; bit >= 0; --bit)
    text += (mode & (1u << bit)) != 0 ? letters[(8 - bit) % 3] : '-';
  return text;
}

std::string PermissionCause(const std::string& hostPath) {
  std::string cause = "permission denied for " + AccountName();
  if (hostPath.empty()) return cause;
  std::string entry = RefusingEntry(hostPath);
  struct stat st;
  if (stat(entry.c_str(), &st) != 0) return cause;
  // The group's bits would let it in: the account lacks the group, or its log-in predates it.
  if ((st.st_mode & 070) != 0 && st.st_uid != geteuid() && !HoldsGroup(st.st_gid)) {
    return cause + " (not in group " + GroupName(st.st_gid) + "; after usermod -aG, log in again)";
  }
  const passwd* owner = getpwuid(st.st_uid);
  return cause + " (" + entry + " is " + ModeText(st.st_mode) + " " +
         (owner != nullptr ? owner->pw_name : std::to_string(st.st_uid)) + ":" +
         GroupName(st.st_gid) + ")";
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

}  // namespace

std::string HostCause(int hostError, const std::string& hostPath) {
  switch (hostError) {
    case EACCES:
    case EPERM:
      return PermissionCause(hostPath);
    case EROFS:
      return "read-only file system";
    case ENOENT:
      return "no such file";
    case ENOTDIR:
      return "a name on the way is not a directory";
    case ELOOP:
      return "a symbolic link stands in its place";
    case EISDIR:
      return "it is a directory";
    default:
      return LowerCase(std::strerror(hostError));
  }
}

std::string NotMappedCause(char letter) {
  const char* drives = std::getenv("TARVELIN_DRIVES");
  std::string map = drives != nullptr && *drives != '\0' ? drives : "not set: C=/ alone";
  std::string cause =
      "not mapped: " + std::string(1, letter) + ": is not in TARVELIN_DRIVES (" + map + ")";
  // The user's own drive comes from the session runner, not from the site's map.
  if (letter == 'T') cause += "; tarvelin-session gives each user T:";
  return cause;
}

void ExplainMissing(RunError& failure, std::string_view dosPath) {
  if (failure.path.empty()) failure.path = std::string(dosPath);
  try {
    std::optional<HostEntry> entry = FindHostEntry(dosPath);
    if (entry) return;
    std::string host = ToHostPath(dosPath);
    struct stat st;
    if (stat(host.c_str(), &st) == 0) return;
    failure.hostPath = host;
    failure.cause = HostCause(errno, host);
  } catch (const RunError& inner) {
    failure.hostPath = inner.hostPath;
    failure.cause = inner.cause;
  }
}

}  // namespace dos
