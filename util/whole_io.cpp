/*
 * Loops over read and write until the data runs out; the whole-file reader closes its own
 * descriptor, the others leave the caller's open.
 */
#include "util/whole_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A zero return sets no errno, and retrying it could loop forever.
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int ReadAllFrom(int fd, std::string& bytes) {
  char buffer[16384];
  // Only 0 means the end; a short read just goes round again.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return 0;
}

std::string ReadWholeFile(const char* path) {
  std::string text;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  ReadAllFrom(fd, text);
  close(fd);
  return text;
}
