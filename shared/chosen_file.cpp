/*
 * Keeps one host path as a line of text in a file in the temp directory. Writing prepares a second
 * file and renames it into place, and throws when a step fails. Reading answers nullopt to a
 * missing, foreign or malformed file instead, so a caller cannot tell these cases apart.
 */
#include "shared/chosen_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/dos/dos_fs.h"
#include "util/dos/host_error.h"

namespace {

// A path of up to 8191 bytes fits with its newline; a longer one has no newline within the buffer
// and is read as none.
constexpr size_t kMostBytes = 8192;

std::string HostPathOf(std::string_view tempDir) {
  return dos::ToHostPath(std::string(tempDir) + std::string(kChosenFileName));
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so it counts as a full disk and the loop cannot run on
    // forever.
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// One user's own file, whatever the umask: a new file of mode 0600 beside the target, written
// whole and renamed over it, so that no one sees it half-written or can have opened it before.
void WriteOwnHostFile(const std::string& host, std::string_view bytes) {
  std::string temp = host + ".new";
  unlink(temp.c_str());  // left by a run that ended half-way
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) dos::ThrowHostError(errno, temp);
  // The umask may have taken bits from the mode given to open, so fchmod sets 0600 before the
  // bytes go in.
  int error = fchmod(fd, 0600) == 0 ? WriteAll(fd, bytes) : errno;
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0 && rename(temp.c_str(), host.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    dos::ThrowHostError(error, host);
  }
}

}  // namespace

void WriteChosenFile(std::string_view tempDir, std::string_view hostPath) {
  WriteOwnHostFile(HostPathOf(tempDir), std::string(hostPath) + "\n");
}

void RemoveChosenFile(std::string_view tempDir) {
  std::string host = HostPathOf(tempDir);
  if (unlink(host.c_str()) != 0 && errno != ENOENT) dos::ThrowHostError(errno, host);
}

std::optional<std::string> ReadChosenFile(std::string_view tempDir) {
  std::string host;
  try {
    host = HostPathOf(tempDir);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // O_NONBLOCK keeps a FIFO of this name from holding up the open; the S_ISREG test then turns it
  // down.
  int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::string text(kMostBytes, '\0');
  ssize_t n = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
    n = read(fd, text.data(), text.size());
  }
  close(fd);
  std::string::size_type end = n > 0 ? text.find('\n') : std::string::npos;
  if (end == std::string::npos || end >= static_cast<size_t>(n) || end == 0 || text[0] != '/') {
    return std::nullopt;
  }
  return text.substr(0, end);
}
