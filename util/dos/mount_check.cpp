#include "util/dos/mount_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "util/dos/paths.h"
#include "util/run_error.h"
#include "util/whole_io.h"

namespace dos {
namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

bool IsOctal(char c) {
  return c >= '0' && c <= '7';
}

// The kernel writes blank, tab, line feed and backslash in names as \ooo.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && IsOctal(text[i + 1]) && IsOctal(text[i + 2]) &&
        IsOctal(text[i + 3])) {
      out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                               (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<MountEntry> ParseLine(std::string_view line) {
  std::vector<std::string_view> fields = Split(line, ' ');
  size_t dash = 6;
  while (dash < fields.size() && fields[dash] != "-") ++dash;
  if (dash + 3 >= fields.size()) return std::nullopt;
  MountEntry entry;
  entry.id = std::atoi(std::string(fields[0]).c_str());
  entry.device = fields[2];
  entry.mountPoint = Unescape(fields[4]);
  entry.fsType = fields[dash + 1];
  entry.source = Unescape(fields[dash + 2]);
  entry.options = std::string(fields[5]) + "," + std::string(fields[dash + 3]);
  return entry;
}

bool HasOption(std::string_view options, std::string_view option) {
  for (std::string_view part : Split(options, ',')) {
    if (part == option) return true;
  }
  return false;
}

bool IsNfs(std::string_view type) {
  return type == "nfs" || type == "nfs4";
}
bool IsSmb(std::string_view type) {
  return type == "cifs" || type == "smb3" || type == "smbfs";
}

bool IsOneOf(std::string_view type, std::initializer_list<std::string_view> types) {
  for (std::string_view one : types) {
    if (type == one) return true;
  }
  return false;
}

// Network and cluster file systems whose byte-range locks reach every client.
bool IsLockingNetworkType(std::string_view type) {
  return IsNfs(type) || IsSmb(type) ||
         IsOneOf(type, {"ceph", "glusterfs", "fuse.glusterfs", "gpfs", "ocfs2", "gfs2"});
}

// File systems of other machines whose locks stay on each client, whatever device number the
// mount table gives them.
bool IsRemoteWithoutSharedLocks(std::string_view type) {
  return type == "fuse" || type.starts_with("fuse.") ||
         IsOneOf(type, {"9p", "davfs", "vboxsf", "vmhgfs", "virtiofs", "afs", "coda", "ncpfs"});
}

// Local file systems that the kernel numbers as devices of major 0.
bool IsLocalWithoutDevice(std::string_view type) {
  return IsOneOf(type, {"tmpfs", "overlay", "ramfs", "btrfs", "zfs", "bcachefs"});
}

bool IsBlockDevice(std::string_view device) {
  return !device.starts_with("0:");
}

// statfs magic numbers of the local file systems without a device, which need no look at the
// mount table.
bool OnLocalFileSystemWithoutDevice(const std::string& hostPath) {
  constexpr long kTmpfs = 0x01021994, kOverlay = 0x794C7630, kBtrfs = 0x9123683E, kZfs = 0x2FC12FC1,
                 kRamfs = 0x858458F6;
  struct statfs fs;
  if (statfs(hostPath.c_str(), &fs) != 0) return false;  // let the table tell
  long type = static_cast<long>(fs.f_type);
  return type == kTmpfs || type == kOverlay || type == kBtrfs || type == kZfs || type == kRamfs;
}

char DriveLetterOf(std::string_view dosDirectory) {
  char letter = dosDirectory.size() > 1 && dosDirectory[1] == ':' ? dosDirectory[0] : '\0';
  return static_cast<char>(letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter);
}

std::string RefusalText(const std::string& directory, const MountEntry& mount) {
  std::string option = ClientLockOption(mount);
  std::string text = "Cannot share " + directory + ": it lies on the " + mount.fsType + " mount " +
                     mount.mountPoint;
  if (!option.empty()) {
    return text + " with the option " + option +
           ", which keeps file locks on this workstation, so they cannot keep other "
           "workstations out. Mount it with locks on the server.";
  }
  char letter = DriveLetterOf(directory);
  return text + ", " + UnsharedLockReason(mount) +
         ", so they cannot keep other workstations out. Put it on a file system that carries "
         "locks to every workstation" +
         (letter != '\0' ? std::string(", or vouch for the drive with trustdrive=") + letter
                         : std::string()) +
         ".";
}

// The host entry of a DOS directory, nullopt when it lies on no drive or does not exist.
std::optional<HostEntry> HostDirectory(std::string dosDirectory) {
  if (dosDirectory.size() > 3 && dosDirectory.back() == '\\') dosDirectory.pop_back();
  try {
    return FindHostEntry(dosDirectory);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// The refusal of SharedLockRefusal, from the given table, else from this process's, read only
// when a directory lies on a mount that a look at the directory itself cannot vouch for.
std::optional<std::string> Refusal(const std::vector<std::string>& dosDirectories,
                                   std::string_view trustedDrives,
                                   const std::vector<MountEntry>* given) {
  std::optional<std::vector<MountEntry>> read;
  for (const std::string& directory : dosDirectories) {
    char letter = DriveLetterOf(directory);
    if (letter != '\0' && trustedDrives.find(letter) != std::string_view::npos) continue;
    std::optional<HostEntry> entry = HostDirectory(directory);
    if (!entry) continue;
    const std::string& host = entry->path;
    const struct stat& st = entry->status;
    // Reading the mount table costs far more than a booking's own work; a directory on a
    // block device or on a local file system without one needs no look at it.
    if (given == nullptr && (major(st.st_dev) != 0 || OnLocalFileSystemWithoutDevice(host))) {
      continue;
    }
    if (given == nullptr && !read) read = ThisMountTable();
    const std::vector<MountEntry>& mounts = given != nullptr ? *given : *read;
    std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    // The last mount of the device lies over the earlier ones.
    const MountEntry* holder = nullptr;
    for (const MountEntry& mount : mounts) {
      if (mount.device == device) holder = &mount;
    }
    if (holder != nullptr && !UnsharedLockReason(*holder).empty()) {
      return RefusalText(directory, *holder);
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> entries;
  for (std::string_view line : Split(text, '\n')) {
    if (std::optional<MountEntry> entry = ParseLine(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

bool IsNetworkMount(const MountEntry& mount) {
  return IsNfs(mount.fsType) || IsSmb(mount.fsType);
}

std::string ClientLockOption(const MountEntry& mount) {
  if (IsNfs(mount.fsType)) {
    for (const char* option : {"nolock", "local_lock=all", "local_lock=posix"}) {
      if (HasOption(mount.options, option)) return option;
    }
  }
  if (IsSmb(mount.fsType) && HasOption(mount.options, "nobrl")) return "nobrl";
  return {};
}

std::string UnsharedLockReason(const MountEntry& mount) {
  std::string_view type = mount.fsType;
  if (std::string option = ClientLockOption(mount); !option.empty()) {
    return "with the option " + option + ", which keeps file locks on this workstation";
  }
  if (type == "lustre") {
    return HasOption(mount.options, "flock") ? ""
                                             : "without the option flock, which keeps file locks "
                                               "on this workstation";
  }
  if (IsLockingNetworkType(type)) return "";
  if (!IsRemoteWithoutSharedLocks(type) &&
      (IsBlockDevice(mount.device) || IsLocalWithoutDevice(type))) {
    return "";
  }
  return "whose file locks stay on this workstation";
}

bool OnNetworkMount(const std::vector<MountEntry>& mounts, std::string_view hostPath) {
  const MountEntry* holder = nullptr;
  for (const MountEntry& mount : mounts) {
    std::string_view point = mount.mountPoint;
    bool holds = point == "/" || (hostPath.starts_with(point) && (hostPath.size() == point.size() ||
                                                                  hostPath[point.size()] == '/'));
    // A later mount on the same or a deeper point lies over the earlier ones.
    if (holds && (holder == nullptr || point.size() >= holder->mountPoint.size())) holder = &mount;
  }
  return holder != nullptr && IsNetworkMount(*holder);
}

int MountIdOf(int fd) {
  std::string info = ReadWholeFile(("/proc/self/fdinfo/" + std::to_string(fd)).c_str());
  size_t at = info.find("mnt_id:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 7);
}

bool MountIdOnNetwork(const std::vector<MountEntry>& mounts, int mountId) {
  for (const MountEntry& mount : mounts) {
    if (mount.id == mountId) return IsNetworkMount(mount);
  }
  return false;
}

std::vector<MountEntry> ThisMountTable() {
  return ParseMountInfo(ReadWholeFile("/proc/self/mountinfo"));
}

std::optional<std::string> SharedLockRefusal(const std::vector<std::string>& dosDirectories,
                                             std::string_view trustedDrives) {
  return Refusal(dosDirectories, trustedDrives, nullptr);
}

std::optional<std::string> SharedLockRefusal(const std::vector<std::string>& dosDirectories,
                                             std::string_view trustedDrives,
                                             const std::vector<MountEntry>& mounts) {
  return Refusal(dosDirectories, trustedDrives, &mounts);
}

}  // namespace dos
