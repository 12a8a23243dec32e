#include "util/dos/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "util/dos/dos_fs.h"
#include "util/dos/host_error.h"
#include "util/run_error.h"

namespace dos {
namespace {

std::string ParentOf(const std::string& hostPath) {
  std::string::size_type slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Created with 0666, so that the umask or the directory's default ACL decides, as for any
// new file; never through a link or over a file that already stands there.
int CreateTemp(const std::string& hostPath, const std::string& tempHostPath, std::string& name) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  if (!tempHostPath.empty()) {
    name = tempHostPath;
    unlink(name.c_str());  // left over from a run that ended half-way
    return open(name.c_str(), kFlags, 0666);
  }
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    uint64_t seed = now ^ (static_cast<uint64_t>(getpid()) << 12) ^ ++counter;
    char suffix[16];
    snprintf(suffix, sizeof suffix, ".%06x", static_cast<unsigned>(seed & 0xFFFFFF));
    name = hostPath + suffix;
    int fd = open(name.c_str(), kFlags, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The mode and group of the file being replaced; a new file keeps what it was created with.
int CopyModeAndGroup(int fd, const std::string& hostPath) {
  struct stat old;
  if (lstat(hostPath.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    TakeDirectoryGroup(fd, hostPath);
    return 0;
  }
  struct stat made;
  if (fstat(fd, &made) != 0) return errno;
  if (made.st_gid != old.st_gid && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 &&
      errno != EPERM) {
    return errno;
  }
  return fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

int WriteWhole(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Some file systems cannot flush a directory; the rename stands all the same.
int FlushDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  close(fd);
  return error;
}

}  // namespace

void TakeDirectoryGroup(int fd, const std::string& hostPath) {
  struct stat dir, made;
  if (stat(ParentOf(hostPath).c_str(), &dir) != 0 || fstat(fd, &made) != 0) return;
  if (made.st_gid != dir.st_gid) {
    [[maybe_unused]] int ignored = fchown(fd, static_cast<uid_t>(-1), dir.st_gid);
  }
}

void SafeReplaceHost(const std::string& hostPath, std::string_view bytes,
                     const std::string& tempHostPath) {
  std::string temp;
  int fd = CreateTemp(hostPath, tempHostPath, temp);
  if (fd < 0) ThrowHostError(errno, tempHostPath.empty() ? hostPath : tempHostPath);
  int error = CopyModeAndGroup(fd, hostPath);
  if (error == 0) error = WriteWhole(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0 && rename(temp.c_str(), hostPath.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    ThrowHostError(error, hostPath);
  }
  error = FlushDirectory(ParentOf(hostPath));
  if (error != 0) ThrowHostError(error, hostPath);
}

void SafeReplace(std::string_view dosPath, std::string_view bytes, std::string_view tempDosPath) {
  NamingPath(dosPath, [&] {
    SafeReplaceHost(ToHostPath(dosPath), bytes,
                    tempDosPath.empty() ? std::string() : ToHostPath(tempDosPath));
  });
}

}  // namespace dos
