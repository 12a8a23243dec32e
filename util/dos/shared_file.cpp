// Sharing modes over open-file-description locks on reserved bytes at the top of the offset
// range: a guard byte, held while an open sets its flags and checks those of the others, and
// four flag bytes (has read, has write, denies read, denies write) held shared while a file is
// open. Classic POSIX locks and flock are never used: closing any descriptor would drop them.
#include "util/dos/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "util/dos/host_dirs.h"
#include "util/dos/host_error.h"
#include "util/dos/inherited_mode.h"
#include "util/dos/paths.h"
#include "util/environment.h"
#include "util/run_error.h"

namespace dos {
namespace {

using Clock = std::chrono::steady_clock;

constexpr off_t kGuard = std::numeric_limits<off_t>::max() - 7;
constexpr off_t kHasRead = kGuard + 1;
constexpr off_t kHasWrite = kGuard + 2;
constexpr off_t kDeniesRead = kGuard + 3;
constexpr off_t kDeniesWrite = kGuard + 4;
constexpr off_t kLockBytes = 5;

constexpr std::chrono::milliseconds kDefaultRetry{2000};

struct ShareMode {
  bool reads, writes, deniesRead, deniesWrite;
};

ShareMode ModeOf(Access access, Sharing sharing) {
  ShareMode mode{access != Access::Write, access != Access::Read, false, false};
  switch (sharing) {
    case Sharing::Compatibility:
      mode.deniesRead = access != Access::Read;
      mode.deniesWrite = true;
      break;
    case Sharing::DenyNone:
      break;
    case Sharing::DenyWrite:
      mode.deniesWrite = true;
      break;
    case Sharing::DenyRead:
      mode.deniesRead = true;
      break;
    case Sharing::DenyReadWrite:
      mode.deniesRead = mode.deniesWrite = true;
      break;
  }
  return mode;
}

struct HostFd {
  int fd;
  bool readable, writable;
  bool created;
};

std::chrono::milliseconds RetryBound() {
  std::optional<long> ms = EnvironmentNumber("TARVELIN_SHARE_RETRY_MS");
  return ms && *ms >= 0 ? std::chrono::milliseconds(*ms) : kDefaultRetry;
}

// A pause of 2 to 5 ms, varied per process so that rivals do not retry in step.
void PauseBeforeRetry(Clock::time_point deadline) {
  auto now = Clock::now();
  auto mix = static_cast<unsigned long>(now.time_since_epoch().count()) ^
             (static_cast<unsigned long>(getpid()) * 2654435761ul);
  auto pause = std::chrono::microseconds(2000 + mix % 3000);
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
  if (left < pause) pause = left;
  if (pause.count() <= 0) return;
  timespec ts{static_cast<time_t>(pause.count() / 1000000),
              static_cast<long>(pause.count() % 1000000) * 1000};
  nanosleep(&ts, nullptr);  // an early wake is harmless: the deadline bounds the retry
}

// False when another open file description holds a lock that conflicts.
bool SetLock(int fd, off_t at, short type, off_t length = 1) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = length;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  throw RunError(RunErrorCodeOf(errno, ""));
}

bool HeldByOther(int fd, off_t at, off_t length) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) throw RunError(RunErrorCodeOf(errno, ""));
  return lock.l_type != F_UNLCK;
}

// A set of the five lock bytes, bit 0 the guard.
using ByteSet = unsigned;

constexpr ByteSet Byte(off_t at, bool wanted = true) {
  return wanted ? 1u << (at - kGuard) : 0;
}

// Calls step(start, length) for each run of adjacent bytes of the set, so that adjacent bytes
// take one system call; false as soon as a step is.
template <class Step>
bool EachRun(ByteSet bytes, Step step) {
  for (off_t at = 0; at < kLockBytes;) {
    if ((bytes >> at & 1) == 0) {
      ++at;
      continue;
    }
    off_t length = 1;
    while (at + length < kLockBytes && (bytes >> (at + length) & 1) != 0) ++length;
    if (!step(kGuard + at, length)) return false;
    at += length;
  }
  return true;
}

// Takes the guard, sets this open's flags and only then checks the others' flags. The guard is
// exclusive for a descriptor that may write; one that may only read takes it shared, and
// setting before checking keeps such opens apart among themselves: of two that race, the later
// one to set its flags sees the earlier one's.
bool TryAcquire(const HostFd& file, const ShareMode& mode) {
  ByteSet flags = Byte(kHasRead, mode.reads) | Byte(kHasWrite, mode.writes) |
                  Byte(kDeniesRead, mode.deniesRead) | Byte(kDeniesWrite, mode.deniesWrite);
  // An open conflicts with the others' denials of its access and with their access that it
  // denies.
  ByteSet conflicting = Byte(kHasRead, mode.deniesRead) | Byte(kHasWrite, mode.deniesWrite) |
                        Byte(kDeniesRead, mode.reads) | Byte(kDeniesWrite, mode.writes);
  short guardType = file.writable ? F_WRLCK : F_RDLCK;
  short flagType = file.readable ? F_RDLCK : F_WRLCK;
  auto set = [&](off_t at, off_t length) { return SetLock(file.fd, at, flagType, length); };
  auto unheld = [&](off_t at, off_t length) { return !HeldByOther(file.fd, at, length); };
  // The guard goes with the flags in one call when the lock types agree.
  if (guardType == flagType) {
    flags |= Byte(kGuard);
  } else if (!SetLock(file.fd, kGuard, guardType)) {
    return false;
  }
  bool acquired = EachRun(flags, set) && EachRun(conflicting, unheld);
  SetLock(file.fd, kGuard, F_UNLCK, acquired ? 1 : kLockBytes);
  return acquired;
}

bool IsLink(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The open itself; creating only where nothing is, so that the handle knows whether it made
// the file. A name that comes and goes meanwhile is tried a few times.
int OpenFd(const std::string& host, int flags, Disposition disposition, unsigned creationMode,
           bool& created) {
  int fd = -1;
  if (disposition == Disposition::CreateNew) {
    // O_EXCL never follows a link in the name's place, nor opens what stands there.
    fd = open(host.c_str(), flags | O_CREAT | O_EXCL, creationMode);
    if (fd < 0 && errno == EEXIST) throw RunError(kErrFileExists);
    created = fd >= 0;
    if (created) NoteHostEntry(host, true);
    return fd;
  }
  for (int tries = 0; tries < 3; ++tries) {
    fd = open(host.c_str(), flags);
    if (fd >= 0 || errno != ENOENT || disposition == Disposition::OpenExisting) return fd;
    fd = open(host.c_str(), flags | O_CREAT | O_EXCL, creationMode);
    if (fd >= 0 || errno != EEXIST) break;
  }
  created = fd >= 0;
  if (created) NoteHostEntry(host, true);
  return fd;
}

// Non-blocking, so that a FIFO planted in a file's place cannot hold the open up.
int OpenFlags(LastLink lastLink) {
  return O_CLOEXEC | O_NONBLOCK | (lastLink == LastLink::Refuse ? O_NOFOLLOW : 0);
}

// A write-only open takes the descriptor for reading too when the file allows it, so that its
// flags can be shared; the handle still refuses to read. The descriptor is -1 (errno ELOOP)
// when the last name is a link that the open must not go through.
HostFd OpenHost(const std::string& host, Access access, Disposition disposition, LastLink lastLink,
                unsigned creationMode) {
  int flags = OpenFlags(lastLink);
  HostFd opened{-1, true, access != Access::Read, false};
  opened.fd = OpenFd(host, flags | (access == Access::Read ? O_RDONLY : O_RDWR), disposition,
                     creationMode, opened.created);
  if (opened.fd < 0 && errno == EACCES && access == Access::Write) {
    opened.fd = OpenFd(host, flags | O_WRONLY, disposition, creationMode, opened.created);
    opened.readable = false;
  }
  if (opened.fd < 0 && !(errno == ELOOP && lastLink == LastLink::Refuse && IsLink(host))) {
    ThrowHostError(errno, host);
  }
  if (opened.created) InheritFilePermissions(opened.fd, host, creationMode);
  return opened;
}

// The first try: an entry that exists with the names as given is the one that the lookup
// would find, without its look at each name. -1 when there is none; the lookup then decides.
HostFd OpenAsGiven(const std::string& host, Access access, LastLink lastLink) {
  int flags = OpenFlags(lastLink) | (access == Access::Read ? O_RDONLY : O_RDWR);
  return {open(host.c_str(), flags), true, access != Access::Read, false};
}

// Whether the path still names the file that was locked, not one that replaced it; a link
// put in its place does not name it. `named` is what the path names now.
bool StillNamed(const struct stat& opened, const std::string& host, LastLink lastLink,
                struct stat& named) {
  int found =
      lastLink == LastLink::Refuse ? lstat(host.c_str(), &named) : stat(host.c_str(), &named);
  return found == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

constexpr const char* kInUse = "in use: another program holds it open and denies this access";

// A failure that no errno states: its cause in words.
RunError Conflict(const std::string& host, const std::string& cause,
                  int code = kErrPermissionDenied) {
  RunError failure(code);
  failure.hostPath = host;
  failure.cause = cause;
  return failure;
}

}  // namespace

bool TryDenyAll(int fd) {
  return TryAcquire({fd, true, true, false}, ModeOf(Access::ReadWrite, Sharing::DenyReadWrite));
}

// A failure names the file, for the messages.
SharedFile OpenShared(std::string_view dosPath, Access access, Sharing sharing,
                      Disposition disposition, LastLink lastLink, unsigned creationMode) try {
  ShareMode mode = ModeOf(access, sharing);
  Clock::time_point deadline = Clock::now() + RetryBound();
  for (bool replaced = false;;) {
    std::optional<std::string> asGiven = HostPathAsGiven(dosPath);
    std::string host = asGiven.value_or("");
    HostFd opened{-1, true, false, false};
    // A file made anew is never an existing one found under its name.
    errno = ENOENT;
    if (asGiven && disposition != Disposition::CreateNew) {
      opened = OpenAsGiven(host, access, lastLink);
    }
    if (opened.fd < 0) {
      host = ToHostPath(dosPath, asGiven && errno == ENOENT);
      opened = OpenHost(host, access, disposition, lastLink, creationMode);
    }
    struct stat st;
    if (opened.fd >= 0 && fstat(opened.fd, &st) != 0) ThrowHostError(errno, host);
    // A link, a FIFO or device, or (for a file created anew) another user's file in the name's
    // place was planted there: a file created anew takes its place instead of writing into it,
    // which its owner could still change; any other open refuses it.
    bool planted = opened.fd < 0 || !S_ISREG(st.st_mode) ||
                   (disposition == Disposition::CreateOrTruncate && st.st_uid != geteuid());
    if (planted) {
      if (opened.fd >= 0) close(opened.fd);
      if (disposition != Disposition::CreateOrTruncate || (opened.fd >= 0 && S_ISDIR(st.st_mode))) {
        throw Conflict(host, "a link, a directory or a device stands in its place",
                       kErrPathFileAccess);
      }
      // Planted again and again, it meets the deadline.
      if (replaced && Clock::now() >= deadline) {
        throw Conflict(host, "something else is put in its place again and again");
      }
      if (unlink(host.c_str()) != 0 && errno != ENOENT) ThrowHostError(errno, host);
      NoteHostEntry(host, false);
      replaced = true;
      continue;
    }
    SharedFile file(opened.fd, access, host, opened.created);
    while (!TryAcquire(opened, mode)) {
      if (Clock::now() >= deadline) throw Conflict(host, kInUse);
      PauseBeforeRetry(deadline);
    }
    struct stat named;
    if (!StillNamed(st, host, lastLink, named)) {
      if (Clock::now() >= deadline) throw Conflict(host, "it is replaced again and again");
      continue;
    }
    file.sizeWhenOpened_ = named.st_size;  // the locked file's, so a stat saved
    file.sizeFixed_ = access == Access::Read && mode.deniesWrite;
    if (disposition == Disposition::CreateOrTruncate) {
      if (ftruncate(opened.fd, 0) != 0) ThrowHostError(errno, host);
      file.sizeWhenOpened_ = 0;
    }
    return file;
  }
} catch (RunError& failure) {
  if (failure.path.empty()) failure.path = std::string(dosPath);
  throw;
}

SharedFile::SharedFile(SharedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      access_(other.access_),
      created_(other.created_),
      host_(std::move(other.host_)),
      sizeWhenOpened_(other.sizeWhenOpened_),
      sizeFixed_(other.sizeFixed_) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    access_ = other.access_;
    created_ = other.created_;
    host_ = std::move(other.host_);
    sizeWhenOpened_ = other.sizeWhenOpened_;
    sizeFixed_ = other.sizeFixed_;
  }
  return *this;
}

SharedFile::~SharedFile() {
  if (fd_ >= 0) close(fd_);
}

std::string SharedFile::ReadAt(int64_t offset, size_t count) const {
  std::string data(count, '\0');
  data.resize(ReadInto(offset, data.data(), count));
  return data;
}

size_t SharedFile::ReadInto(int64_t offset, char* buffer, size_t count) const {
  if (access_ == Access::Write) throw RunError(kErrBadFileMode);
  size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowHandleError(errno, fd_, host_);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::string SharedFile::ReadAll() const {
  // A file that no one may write while this read-only open holds it keeps its size.
  if (sizeFixed_) {
    std::string data = std::string(static_cast<size_t>(sizeWhenOpened_), '\0');
    data.resize(ReadInto(0, data.data(), data.size()));
    return data;
  }
  // Sized by the file as it was opened, then read on in case it grew meanwhile; the buffer is
  // not cleared first.
  size_t capacity = static_cast<size_t>(sizeWhenOpened_) + 256, length = 0;
  std::unique_ptr<char[]> buffer;
  for (;;) {
    std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (length > 0) std::memcpy(larger.get(), buffer.get(), length);
    buffer = std::move(larger);
    length += ReadInto(static_cast<int64_t>(length), buffer.get() + length, capacity - length);
    if (length < capacity) return std::string(buffer.get(), length);
    capacity *= 2;
  }
}

void SharedFile::WriteAt(int64_t offset, std::string_view data) {
  if (access_ == Access::Read) throw RunError(kErrBadFileMode);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n =
        pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowHandleError(errno, fd_, host_);
    if (n == 0) throw RunError(kErrDiskFull);
    done += static_cast<size_t>(n);
  }
}

void SharedFile::Truncate(int64_t size) {
  if (access_ == Access::Read) throw RunError(kErrBadFileMode);
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) ThrowHandleError(errno, fd_, host_);
}

int64_t SharedFile::Size() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) ThrowHandleError(errno, fd_, host_);
  return st.st_size;
}

struct stat SharedFile::Status() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) ThrowHandleError(errno, fd_, host_);
  return st;
}

void SharedFile::Close() {
  if (fd_ < 0) return;
  int fd = std::exchange(fd_, -1);
  if (close(fd) != 0 && errno != EINTR) ThrowHostError(errno, "");
}

void SharedFile::Delete() {
  if (unlink(host_.c_str()) != 0) ThrowHostError(errno, host_);
  NoteHostEntry(host_, false);
  Close();
}

}  // namespace dos
