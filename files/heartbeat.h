#pragma once
// The session runner's heartbeat beside the session record: TARVELIN.HBT says on which
// workstation the session runs, which session record it belongs to and when the runner last saw
// it alive; TARVELIN.HBL is the file whose lock the runner holds from before the launcher until
// the last line of the batch file has ended. Both are one user's own files
// (util/dos/own_file.h). Key=value lines, each ended by carriage return and line feed.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// Set by the session runner for the programs it starts: the DOS path of the heartbeat whose lock
// it holds, so that they never take their own session for another's.
inline constexpr const char* kHeartbeatVariable = "TARVELIN_HEARTBEAT";

// A session record as the file system knows it: another record, or the same one rewritten (a
// restart), is another identity.
struct RecordIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t changedSeconds = 0;
  int64_t changedNanoseconds = 0;
  bool operator==(const RecordIdentity&) const = default;
};

struct Heartbeat {
  std::string host;  // the workstation's name
  RecordIdentity record;
  std::string startingTime;  // the record's, "hh:mm:ss"
  std::string seenDate;      // "yyyy-mm-dd", when the runner last saw the session alive
  std::string seenTime;      // "hh:mm:ss"
};

std::string FormHeartbeat(const Heartbeat& heartbeat);
// nullopt for bytes that are no heartbeat.
std::optional<Heartbeat> ParseHeartbeat(std::string_view bytes);

// The DOS paths in tempDir (ending in a backslash).
std::string HeartbeatFileOf(std::string_view tempDir);
// The identity of the file at the DOS path; nullopt when nothing is there.
std::optional<RecordIdentity> IdentityOf(std::string_view dosPath);
// Written whole and flushed. Throws RunError.
void WriteHeartbeat(std::string_view tempDir, const Heartbeat& heartbeat);
// nullopt when there is none, or none to be trusted.
std::optional<Heartbeat> ReadHeartbeat(std::string_view tempDir);
void RemoveHeartbeat(std::string_view tempDir);
// Whether the heartbeat was written less than three minutes ago, judged by its change time
// against a probe written just now beside it, so that the clocks of workstations and file server
// need not agree. False without a heartbeat.
bool HeartbeatIsRecent(std::string_view tempDir);

// The file whose lock the runner holds (kHeartbeatLockName in tempDir).
std::string HeartbeatLockOf(std::string_view tempDir);

// The lock of an (empty) file of this user's own, through the sharing layer's flags, taken
// without waiting; its descriptor closes on exec, so the programs that the holder starts never
// hold it. Released when it goes.
class OwnLock {
 public:
  // nullopt when another open holds it. Throws RunError when the file cannot be opened. A lock
  // taken with removed true deletes its file when it goes, so that it leaves nothing behind; a
  // taker then makes sure that the file it locked is still the one of that name.
  static std::optional<OwnLock> Take(std::string_view dosPath, bool removed = false);
  OwnLock(OwnLock&& other) noexcept : fd_(other.fd_), host_(std::move(other.host_)) {
    other.fd_ = -1;
  }
  OwnLock& operator=(OwnLock&& other) noexcept;
  OwnLock(const OwnLock&) = delete;
  OwnLock& operator=(const OwnLock&) = delete;
  ~OwnLock();
  int Descriptor() const { return fd_; }

 private:
  explicit OwnLock(int fd) : fd_(fd) {}
  int fd_ = -1;
  std::string host_;  // the file to delete when it goes, else empty
};
