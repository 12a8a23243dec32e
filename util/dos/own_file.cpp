/*
 * Reads, writes and deletes files that have to belong to the user this process runs as, turning
 * doubt about type, owner or mode into a RunError. Reads and writes first judge the parent
 * directory; a read then opens the file and tests the open descriptor before taking a byte, while
 * a write leaves the work to ReplaceOwnHost. CheckOwnStatus is the one test that reads, the check
 * by name and the log share. The log opener takes a host directory instead of a DOS path and
 * accepts no directory that others may write, sticky or not.
 */
#include "util/dos/own_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/dos/host_dirs.h"
#include "util/dos/host_error.h"
#include "util/dos/paths.h"
#include "util/dos/safe_replace.h"
#include "util/run_error.h"
#include "util/whole_io.h"

namespace dos {
namespace {

std::string ModeText(mode_t mode) {
  // The mask leaves at most four octal digits, so text and terminator fit: a st_mode of 0100644
  // gives "0644".
  char text[8];
  snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::string DosParentOf(std::string_view dosPath) {
  std::string full = FullDosPath(dosPath);
  // The closing backslash stays, so a file in the root gives "C:\" and not a bare "C:".
  return full.substr(0, full.find_last_of('\\') + 1);
}

[[noreturn]] void Refuse(std::string_view dosPath, const std::string& why) {
  throw RunError(kErrPathFileAccess, std::string(dosPath) + " refused: " + why);
}

// Goes by the mode alone: 0755 passes, 0775 and 0777 are refused, and 1777 passes because in a
// sticky directory an ordinary account cannot rename or delete another's files.
void CheckDirectoryAt(const std::string& hostDir, std::string_view dosPath) {
  struct stat dir;
  if (StatHostPath(hostDir, dir) != 0) return;  // the file's own operation says what is wrong
  bool othersWrite = (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (!othersWrite || (dir.st_mode & S_ISVTX) != 0) return;
  throw RunError(kErrPathFileAccess,
                 "The directory " + DosParentOf(dosPath) + " (" + hostDir + ", owner " +
                     AccountName(dir.st_uid) + ", mode " + ModeText(dir.st_mode) +
                     ") can be written by other accounts and is not sticky: they could replace "
                     "this user's files in it; make it sticky (chmod +t) or private");
}

// Closes the descriptor however the read ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(fd_); }
  // A copy would close the same number twice, perhaps after it had been given to another file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

 private:
  int fd_;
};

std::string ReadAll(int fd) {
  std::string bytes;
  if (int error = ReadAllFrom(fd, bytes); error != 0) ThrowHandleError(error, fd);
  return bytes;
}

}  // namespace

std::string AccountName(uid_t uid) {
  struct passwd entry, *found = nullptr;
  char buffer[1024];
  // A return of 0 with found still null means that no such user exists; an entry too long for the
  // buffer is an error. Both end in the numeric form, such as "user 1000".
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "user " + std::to_string(uid);
}

// Type, owner and mode are tested in that order, and the first that fails words the refusal.
// Reading by others is no objection: 0644 passes, 0664 does not. Root gets no exception, so a
// process of root's refuses another user's file.
void CheckOwnStatus(const struct stat& status, std::string_view dosPath) {
  // The user database is read only for a refusal's text: a booking that passes never needs it.
  auto found = [&] {
    return "owner " + AccountName(status.st_uid) + ", mode " + ModeText(status.st_mode);
  };
  if (!S_ISREG(status.st_mode)) Refuse(dosPath, KindOf(status.st_mode) + " (" + found() + ")");
  if (status.st_uid != geteuid()) {
    Refuse(dosPath, "it belongs to " + AccountName(status.st_uid) + ", not to " +
                        AccountName(geteuid()) + " (" + found() + ")");
  }
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    Refuse(dosPath, "other accounts may write it (" + found() + ")");
  }
}

void CheckOwnEntry(std::string_view dosPath) {
  std::string host = ToHostPath(dosPath);
  struct stat status;
  if (LstatHostPath(host, status) != 0) return;
  // Tested first because lstat describes the link itself, which the status check would call merely
  // "not a regular file".
  if (S_ISLNK(status.st_mode)) Refuse(dosPath, "it is a symbolic link");
  CheckOwnStatus(status, dosPath);
}

void CheckOwnDirectory(std::string_view dosPath) {
  CheckDirectoryAt(HostParentOf(ToHostPath(dosPath)), dosPath);
}

void WriteOwnFile(std::string_view dosPath, std::string_view bytes, bool durable) {
  NamingPath(dosPath, [&] {
    std::string host = ToHostPath(dosPath);
    // The file being replaced is not examined, since a new one takes its name; only the directory
    // decides whether others could undo that.
    CheckDirectoryAt(HostParentOf(host), dosPath);
    ReplaceOwnHost(host, bytes, durable);
  });
}

namespace {

// ReadOwnFile's work, its failures not yet naming the file; nullopt for a missing file when
// missingIsEmpty.
std::optional<std::string> ReadOwn(std::string_view dosPath, bool missingIsEmpty) {
  std::string host = ToHostPath(dosPath);
  CheckDirectoryAt(HostParentOf(host), dosPath);
  // Not blocking on a pipe put in its place: the check below refuses it.
  int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ELOOP) Refuse(dosPath, "it is a symbolic link");
  if (fd < 0) {
    // Saved because the lstat below may overwrite errno.
    int error = errno;
    if (error == ENOENT && missingIsEmpty) return std::nullopt;
    // Another account's file that this user may not even open: refused as such.
    struct stat status;
    // Returns quietly when the file is the user's own but its mode bars reading, such as 0200; the
    // plain open error then follows.
    if (error == EACCES && lstat(host.c_str(), &status) == 0) CheckOwnStatus(status, dosPath);
    ThrowHostError(error, host);
  }
  Descriptor file(fd);
  struct stat status;
  if (fstat(fd, &status) != 0) ThrowHandleError(errno, fd);
  // Judges the descriptor, not the name, so the file tested is the very one read even if the name
  // is given to another meanwhile.
  CheckOwnStatus(status, dosPath);
  return ReadAll(fd);
}

}  // namespace

// A failure names the file, for the messages.
std::string ReadOwnFile(std::string_view dosPath) {
  // The dereference holds because with false ReadOwn either returns a value or throws.
  return NamingPath(dosPath, [&] { return *ReadOwn(dosPath, false); });
}

std::optional<std::string> ReadOwnFileIfPresent(std::string_view dosPath) {
  // A missing directory gives nullopt too, as the open fails with the same ENOENT; an unmapped
  // drive still throws.
  return NamingPath(dosPath, [&] { return ReadOwn(dosPath, true); });
}

void RemoveOwnFile(std::string_view dosPath) {
  NamingPath(dosPath, [&] {
    std::string host = ToHostPath(dosPath);
    // Unlinking a link removes the link and leaves its target alone.
    if (unlink(host.c_str()) != 0) ThrowHostError(errno, host);
    NoteHostEntry(host, false);
  });
}

}  // namespace dos

namespace dos {

int OpenOwnLog(const std::string& hostDir, std::string_view name) {
  std::string log = hostDir + "/" + std::string(name);
  int dir = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) throw RunError(kErrPathNotFound, hostDir + ": " + strerror(errno));
  // Keeps the directory open until the return, so that openat creates the log in the directory
  // just checked even if hostDir is renamed in between.
  Descriptor heldDir(dir);
  struct stat status;
  if (fstat(dir, &status) != 0) ThrowHandleError(errno, dir);
  if (status.st_uid != geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw RunError(kErrPathFileAccess,
                   "the directory " + hostDir + " (owner " + AccountName(status.st_uid) +
                       ", mode " + ModeText(status.st_mode) +
                       ") is not this user's own: other accounts could change " + log);
  }
  // Not blocking on a pipe put in its place: the check below refuses it.
  int fd = openat(dir, std::string(name).c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0 && errno == ELOOP) Refuse(log, "it is a symbolic link");
  if (fd < 0) throw RunError(kErrPathFileAccess, log + ": " + strerror(errno));
  NoteHostEntry(log, true);  // perhaps made just now
  try {
    if (fstat(fd, &status) != 0) ThrowHandleError(errno, fd);
    // The 0600 given to openat counts only for a new file; a log that already stood there keeps
    // its owner and mode and is tested here.
    CheckOwnStatus(status, log);
  } catch (...) {
    // The descriptor goes to the caller on success, so a Descriptor, which would close it on
    // return, cannot hold it; only a failure closes it here.
    close(fd);
    throw;
  }
  return fd;
}

}  // namespace dos
