#include "util/dos/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "util/dos/host_dirs.h"
#include "util/dos/host_error.h"
#include "util/dos/inherited_mode.h"
#include "util/dos/paths.h"
#include "util/dos/replace_temps.h"
#include "util/run_error.h"
#include "util/whole_io.h"

namespace dos {
namespace {

// Never through a link or over a file that already stands there; its permissions are set
// before anything is written.
int CreateTemp(const std::string& hostPath, const std::string& tempHostPath, std::string& name,
               mode_t mode) {
  // Readable as well, for the hold's shared flags.
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC;
  if (!tempHostPath.empty()) {
    name = tempHostPath;
    return open(name.c_str(), kFlags, mode);
  }
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    uint64_t seed = now ^ (static_cast<uint64_t>(getpid()) << 12) ^ ++counter;
    char suffix[16];
    snprintf(suffix, sizeof suffix, ".%06x", static_cast<unsigned>(seed & 0xFFFFFF));
    name = hostPath + suffix;
    int fd = open(name.c_str(), kFlags, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The owner, mode and group of the file being replaced, less the read and write bits not
// allowed; a new file takes its directory's. Only root can give the file to another owner: a
// file that root rewrites stays its owner's.
int CopyModeAndGroup(int fd, const std::string& hostPath, unsigned allowed) {
  struct stat old;
  if (lstat(hostPath.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    InheritFilePermissions(fd, hostPath, allowed);
    return 0;
  }
  struct stat made;
  if (fstat(fd, &made) != 0) return errno;
  uid_t owner = made.st_uid != old.st_uid && geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1);
  if ((made.st_gid != old.st_gid || owner != static_cast<uid_t>(-1)) &&
      fchown(fd, owner, old.st_gid) != 0 && errno != EPERM) {
    return errno;
  }
  return fchmod(fd, old.st_mode & 07777 & ~(0666 & ~allowed)) == 0 ? 0 : errno;
}

// Some file systems cannot flush a directory; the rename stands all the same.
int FlushDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  close(fd);
  return error;
}

// A file of one user's own: created 0600, so that no one else ever opens it, and made exactly
// that whatever the umask, in the user's own group.
constexpr mode_t kOwnMode = S_IRUSR | S_IWUSR;

int MakeOwn(int fd, const std::string&, unsigned) {
  return fchmod(fd, kOwnMode) == 0 ? 0 : errno;
}

void ReplaceHost(const std::string& hostPath, std::string_view bytes,
                 const std::string& tempHostPath, mode_t creationMode, unsigned allowed,
                 int (*setMode)(int, const std::string&, unsigned), bool durable) {
  RemoveUnheldTemps(hostPath, tempHostPath);
  std::string temp;
  int fd = CreateTemp(hostPath, tempHostPath, temp, creationMode);
  // The fixed name still stands: another replacement is writing it.
  if (fd < 0 && errno == EEXIST) throw RunError(kErrPermissionDenied);
  if (fd < 0) ThrowHostError(errno, tempHostPath.empty() ? hostPath : tempHostPath);
  // Held until it stands in place, so that no later replacement takes it for a leftover.
  int error = HoldTemp(fd) ? 0 : EAGAIN;
  if (error == 0) error = setMode(fd, hostPath, allowed);
  if (error == 0) error = WriteAll(fd, bytes);
  if (error == 0 && durable && fsync(fd) != 0) error = errno;
  if (error == 0 && rename(temp.c_str(), hostPath.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  if (error == 0) {
    NoteHostEntry(hostPath, true);
  } else {
    ForgetHostEntry(hostPath);
  }
  // Flushed and in place: a failure to close loses nothing now.
  close(fd);
  if (error == EAGAIN) throw RunError(kErrPermissionDenied);
  if (error != 0) ThrowHostError(error, hostPath);
  if (!durable) return;
  error = FlushDirectory(HostParentOf(hostPath));
  if (error != 0) ThrowHostError(error, hostPath);
}

}  // namespace

void SafeReplaceHost(const std::string& hostPath, std::string_view bytes,
                     const std::string& tempHostPath, unsigned allowed, bool durable) {
  ReplaceHost(hostPath, bytes, tempHostPath, 0600, allowed, CopyModeAndGroup, durable);
}

void ReplaceOwnHost(const std::string& hostPath, std::string_view bytes, bool durable) {
  ReplaceHost(hostPath, bytes, {}, kOwnMode, kOwnMode, MakeOwn, durable);
}

void SafeReplace(std::string_view dosPath, std::string_view bytes, std::string_view tempDosPath,
                 unsigned allowed) {
  NamingPath(dosPath, [&] {
    SafeReplaceHost(ToHostPath(dosPath), bytes,
                    tempDosPath.empty() ? std::string() : ToHostPath(tempDosPath), allowed);
  });
}

}  // namespace dos
