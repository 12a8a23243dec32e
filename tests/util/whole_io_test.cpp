/*
 * Checks that WriteAll and ReadAllFrom carry a large text through a pipe unharmed, and that errors
 * come back as errno values or an empty text.
 */
#include "util/whole_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// More than one pipe buffer's worth, so that the writes and reads come in several parts.
TEST(WholeIo, WritesAllAndReadsToTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string bytes(200000, 'x');
  for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i % 251);
  // The writer needs its own process: a full pipe blocks it until the parent reads.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    _exit(WriteAll(fds[1], bytes) == 0 ? 0 : 1);
  }
  // The reader sees the end only once every write end is closed, including the parent's own.
  close(fds[1]);
  std::string read;
  EXPECT_EQ(ReadAllFrom(fds[0], read), 0);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read, bytes);
}

TEST(WholeIo, FailuresAreReported) {
  EXPECT_EQ(ReadWholeFile("/nonexistent/tarvelin/file"), "");
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteAll(fd, "x"), EBADF);
  close(fd);
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full >= 0) {
    EXPECT_EQ(WriteAll(full, "x"), ENOSPC);
    close(full);
  }
}

}  // namespace
