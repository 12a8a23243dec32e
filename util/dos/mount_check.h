#pragma once
// Sharing modes rest on byte-range locks reaching the file server. A network file system mounted
// so that locks stay on the client (NFS nolock or local_lock=all/posix, CIFS nobrl) would let
// every workstation lock alone, so the programs refuse directories on such mounts before they
// open any shared file.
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
  std::string options;  // the mount's and the superblock's, comma-separated
};

std::vector<MountEntry> ParseMountInfo(std::string_view text);
bool IsNetworkMount(const MountEntry& mount);
// The option by which a network mount keeps byte-range locks on this client, empty when its
// locks reach the server (or it is no network mount).
std::string ClientLockOption(const MountEntry& mount);
// The mount table of this process; TARVELIN_MOUNTINFO names another file (for tests). Empty
// when it cannot be read.
std::string MountInfoText();

// Whether a host path, or an open descriptor, lies on a network mount; told from the mount
// table alone, without asking a server that may be gone.
bool OnNetworkMount(std::string_view hostPath);
bool HandleOnNetworkMount(int fd);

// The message that refuses the first of the DOS directories that lies on a mount whose locks
// stay on this client; nothing when every one is safe. Directories that do not exist (or lie on
// no drive) are left to the operations that use them.
std::optional<std::string> ClientLockRefusal(const std::vector<std::string>& dosDirectories);

}  // namespace dos
