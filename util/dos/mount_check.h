#pragma once
// Sharing modes rest on byte-range locks reaching every workstation. A file system whose locks
// stay on each client (NFS nolock or local_lock=all/posix, CIFS nobrl, sshfs and other FUSE file
// systems, 9p, davfs, vboxsf...) would let every workstation lock alone, so the programs take
// the directories that workstations share only from file systems known to carry the locks, and
// refuse the others before they open any shared file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// One line of /proc/self/mountinfo.
struct MountEntry {
  int id = 0;
  std::string device;      // "major:minor"
  std::string mountPoint;  // with the kernel's octal escapes undone
  std::string fsType;
  std::string source;   // what is mounted: a device, a server's export
  std::string options;  // the mount's and the superblock's, comma-separated
};

std::vector<MountEntry> ParseMountInfo(std::string_view text);
bool IsNetworkMount(const MountEntry& mount);
// The option by which a network mount keeps byte-range locks on this client, empty when its
// locks reach the server (or it is no network mount).
std::string ClientLockOption(const MountEntry& mount);
// Why a mount cannot carry byte-range locks to every client, empty when it can: a file system
// on a local block device (whatever its type), tmpfs and overlay, and the network file systems
// whose locks reach the server.
std::string UnsharedLockReason(const MountEntry& mount);
// The mount table of this process, always the kernel's own: no setting of the environment
// may stand another in its place, or it would switch the check below off. Empty when it
// cannot be read.
std::vector<MountEntry> ThisMountTable();

// Whether a host path, or the mount of an open descriptor, lies on a network mount of the
// table; told from the table alone, without asking a server that may be gone.
bool OnNetworkMount(const std::vector<MountEntry>& mounts, std::string_view hostPath);
bool MountIdOnNetwork(const std::vector<MountEntry>& mounts, int mountId);
// The mount id of an open descriptor (from /proc/self/fdinfo), -1 when it cannot be told.
int MountIdOf(int fd);

// The message that refuses the first of the DOS directories that lies on a mount that cannot
// carry locks to every workstation; nothing when every one is safe. Directories on a drive that
// the site vouches for (trustedDrives: lower-case letters), that do not exist or that lie on no
// drive are left to the operations that use them, as are those of a mount the table misses.
// Told from this process's mount table.
std::optional<std::string> SharedLockRefusal(const std::vector<std::string>& dosDirectories,
                                             std::string_view trustedDrives = {});
// The same told from a given table, which is looked at for every directory.
std::optional<std::string> SharedLockRefusal(const std::vector<std::string>& dosDirectories,
                                             std::string_view trustedDrives,
                                             const std::vector<MountEntry>& mounts);

}  // namespace dos
