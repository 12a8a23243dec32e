/*
 * Reads a small file whole after judging it by its open descriptor, so that the file checked is
 * the file read even if its name is given to another meanwhile. A missing file gives nullopt; the
 * other failures throw OwnFileRefused.
 */
#include "cad/own_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMostBytes = 1 << 20;  // a script line or a path; more is no file of ours

std::string OwnerName(uid_t owner) {
  const passwd* user = getpwuid(owner);
  return user != nullptr ? user->pw_name : std::to_string(owner);
}

// The mask drops the file type bits: 0100644 is shown as "0644".
std::string Mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Closes the descriptor however the read ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::optional<std::string> ReadOwnFile(const std::string& hostPath) {
  // O_NONBLOCK keeps the open from waiting for a writer when a FIFO stands there; the regular-file
  // check then refuses it.
  Descriptor file{open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0 && errno == ENOENT) return std::nullopt;
  if (file.fd < 0 && errno == ELOOP) {
    throw OwnFileRefused(hostPath + " is a symbolic link; it is not read");
  }
  if (file.fd < 0) throw OwnFileRefused("cannot read " + hostPath + ": " + strerror(errno));
  struct stat st;
  if (fstat(file.fd, &st) != 0) {
    throw OwnFileRefused("cannot read " + hostPath + ": " + strerror(errno));
  }
  // Read bits for others do not matter: 0644 passes, 0664 does not.
  bool own = S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
  if (!own) {
    throw OwnFileRefused(hostPath +
                         " is refused: " + (S_ISREG(st.st_mode) ? "a file" : "not a regular file") +
                         " owned by " + OwnerName(st.st_uid) + " with mode " + Mode(st.st_mode) +
                         "; only a file of this user's that no one else may write is read");
  }
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw OwnFileRefused("cannot read " + hostPath + ": " + strerror(errno));
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
    // Counted on the bytes read, so a file that grows meanwhile is stopped too; exactly 1048576
    // bytes still pass.
    if (bytes.size() > kMostBytes) throw OwnFileRefused(hostPath + " is too large to be ours");
  }
}
