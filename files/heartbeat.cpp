/*
 * Writes and reads back a four-line heartbeat file, judges its age, and holds lock files through
 * OwnLock. FormHeartbeat and ParseHeartbeat are two halves of one format, so a change to the keys,
 * their order or the widths must be made in both. IdentityOf gives the device, inode and change
 * time of a file in the form that the heartbeat's record line stores. An OwnLock owns its
 * descriptor and gives up the lock when it is destroyed.
 */
#include "files/heartbeat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "files/file_names.h"
#include "shared/text_file.h"
#include "util/dos/host_dirs.h"
#include "util/dos/host_error.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHostKey = "Host=";
constexpr std::string_view kRecordKey = "Record=";  // device inode seconds.nanoseconds
constexpr std::string_view kStartKey = "Starting Time=";
constexpr std::string_view kSeenKey = "Seen=";  // yyyy-mm-dd hh:mm:ss
constexpr time_t kRecentSeconds = 180;

std::string In(std::string_view tempDir, std::string_view name) {
  return std::string(tempDir) + std::string(name);
}

// Nineteen digits are the most that always fit 64 bits, so stoull cannot throw here; signs and
// blanks are refused as well.
std::optional<uint64_t> Number(std::string_view text) {
  if (text.empty() || text.size() > 19 ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoull(std::string(text));
}

// Cuts at two blanks and a dot, and takes the rest as the fourth number: "2049 131 1700.5" gives
// device 2049, inode 131, 1700 seconds and 5 nanoseconds. The last part is a plain count, not a
// decimal fraction, as FormHeartbeat writes it without leading zeros.
std::optional<RecordIdentity> ParseIdentity(std::string_view text) {
  std::vector<std::optional<uint64_t>> parts;
  for (char separator : {' ', ' ', '.'}) {
    size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    parts.push_back(Number(text.substr(0, at)));
    text.remove_prefix(at + 1);
  }
  parts.push_back(Number(text));
  for (const auto& part : parts) {
    if (!part) return std::nullopt;
  }
  return RecordIdentity{*parts[0], *parts[1], static_cast<int64_t>(*parts[2]),
                        static_cast<int64_t>(*parts[3])};
}

std::optional<struct stat> StatusOf(std::string_view dosPath) {
  struct stat st;
  // lstat reports on a link itself, not on the file it leads to.
  if (lstat(dos::ToHostPath(dosPath).c_str(), &st) != 0) return std::nullopt;
  return st;
}

}  // namespace

std::string FormHeartbeat(const Heartbeat& heartbeat) {
  const RecordIdentity& id = heartbeat.record;
  std::string host = heartbeat.host;
  // A line break in the host name would push the later keys off their lines, and ParseHeartbeat
  // would refuse the whole file.
  for (char& c : host) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return std::string(kHostKey) + host + std::string(kLineEnd) + std::string(kRecordKey) +
         std::to_string(id.device) + " " + std::to_string(id.inode) + " " +
         std::to_string(id.changedSeconds) + "." + std::to_string(id.changedNanoseconds) +
         std::string(kLineEnd) + std::string(kStartKey) + heartbeat.startingTime +
         std::string(kLineEnd) + std::string(kSeenKey) + heartbeat.seenDate + " " +
         heartbeat.seenTime + std::string(kLineEnd);
}

std::optional<Heartbeat> ParseHeartbeat(std::string_view bytes) {
  std::vector<std::string_view> lines = SplitLines(bytes, 4);
  if (lines.size() < 4 || !lines[0].starts_with(kHostKey) || !lines[1].starts_with(kRecordKey) ||
      !lines[2].starts_with(kStartKey) || !lines[3].starts_with(kSeenKey)) {
    return std::nullopt;
  }
  std::optional<RecordIdentity> identity = ParseIdentity(lines[1].substr(kRecordKey.size()));
  std::string_view seen = lines[3].substr(kSeenKey.size());
  // Ten characters of date, a blank at index 10 and eight of time make 19; the digits themselves
  // are not checked.
  if (!identity || seen.size() != 19 || seen[10] != ' ') return std::nullopt;
  return Heartbeat{std::string(lines[0].substr(kHostKey.size())), *identity,
                   std::string(lines[2].substr(kStartKey.size())), std::string(seen.substr(0, 10)),
                   std::string(seen.substr(11))};
}

std::string HeartbeatFileOf(std::string_view tempDir) {
  return In(tempDir, kHeartbeatFileName);
}

std::optional<RecordIdentity> IdentityOf(std::string_view dosPath) {
  std::optional<struct stat> st = StatusOf(dosPath);
  if (!st) return std::nullopt;
  return RecordIdentity{st->st_dev, st->st_ino, st->st_ctim.tv_sec, st->st_ctim.tv_nsec};
}

void WriteHeartbeat(std::string_view tempDir, const Heartbeat& heartbeat) {
  dos::WriteOwnFile(HeartbeatFileOf(tempDir), FormHeartbeat(heartbeat));
}

// A heartbeat that is missing, unreadable or malformed gives nullopt alike, so a caller cannot
// tell these cases apart.
std::optional<Heartbeat> ReadHeartbeat(std::string_view tempDir) {
  try {
    std::optional<std::string> bytes = dos::ReadOwnFileIfPresent(HeartbeatFileOf(tempDir));
    return bytes ? ParseHeartbeat(*bytes) : std::nullopt;
  } catch (const RunError&) {
    return std::nullopt;
  }
}

void RemoveHeartbeat(std::string_view tempDir) {
  std::string host = dos::ToHostPath(HeartbeatFileOf(tempDir));
  if (unlink(host.c_str()) == 0) dos::NoteHostEntry(host, false);
}

// The age is the difference between the change times of the heartbeat and of a probe written now
// in the same directory, so this machine's own clock is not consulted. With the heartbeat at 1000
// seconds, a probe at 1179 makes it recent and one at 1180 does not. A heartbeat dated later than
// the probe counts as recent; a missing one does not.
bool HeartbeatIsRecent(std::string_view tempDir) {
  std::optional<struct stat> beat = StatusOf(HeartbeatFileOf(tempDir));
  if (!beat) return false;
  std::string probe = In(tempDir, kHeartbeatProbeName);
  dos::WriteOwnFile(probe, "", false);
  // The probe's status must be taken before the unlink below.
  std::optional<struct stat> now = StatusOf(probe);
  std::string host = dos::ToHostPath(probe);
  if (unlink(host.c_str()) == 0) dos::NoteHostEntry(host, false);
  return now && now->st_ctim.tv_sec - beat->st_ctim.tv_sec < kRecentSeconds;
}

std::string HeartbeatLockOf(std::string_view tempDir) {
  return In(tempDir, kHeartbeatLockName);
}

// Gives nullopt when TryDenyAll does not get the file, and throws when the file cannot be opened
// or fails the checks. With removed set, the file is deleted when the lock is given up.
std::optional<OwnLock> OwnLock::Take(std::string_view dosPath, bool removed) {
  dos::CheckOwnDirectory(dosPath);
  std::string host = dos::ToHostPath(dosPath);
  for (;;) {
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) dos::ThrowHostError(errno, host);
    dos::NoteHostEntry(host, true);  // perhaps made just now
    // Owns the descriptor from here on, so each throw, return or retry below closes it. Its host_
    // stays empty until the lock is proved good, so these early ends never delete a file that
    // another run holds.
    OwnLock lock(fd);
    struct stat st;
    if (fstat(fd, &st) != 0) dos::ThrowHostError(errno, host);
    dos::CheckOwnStatus(st, dosPath);
    if (!dos::TryDenyAll(fd)) return std::nullopt;
    if (!removed) return lock;
    // The holder before may have deleted the file after this open: then another run may lock
    // the one that took its name, and this lock is of no use.
    struct stat named;
    // Device and inode together tell whether the name still leads to the locked file. If not, the
    // useless lock is closed at the end of this pass and the name is opened afresh.
    if (lstat(host.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino) {
      lock.host_ = host;
      return lock;
    }
  }
}

OwnLock& OwnLock::operator=(OwnLock&& other) noexcept {
  if (this != &other) {
    this->~OwnLock();
    fd_ = other.fd_;
    host_ = std::move(other.host_);
    other.fd_ = -1;
  }
  return *this;
}

OwnLock::~OwnLock() {
  // A negative descriptor marks a lock that holds nothing, such as one whose contents were moved
  // away; it must neither close nor delete anything.
  if (fd_ < 0) return;
  // Still held: no one locks it meanwhile.
  if (!host_.empty() && unlink(host_.c_str()) == 0) dos::NoteHostEntry(host_, false);
  close(fd_);
  fd_ = -1;
}
