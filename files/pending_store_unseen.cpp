#include "files/pending_store_unseen.h"

#include <chrono>
#include <thread>

#include "files/journal.h"
#include "files/pending_store.h"
#include "files/session_record.h"
#include "util/dos/mount_check.h"
#include "util/dos/own_file.h"
#include "util/file_services.h"
#include "util/run_error.h"

namespace {

// Long enough for another run to move a record that it holds the lock for.
constexpr std::chrono::seconds kMoverWait{2};

// The launcher's settings leave sessionFile to the logger's.
std::string RecordOf(const Settings& settings) {
  return settings.tempDir + std::string(kSessionFileName);
}

std::string HourMinute(std::string_view time) {
  return std::string(time.substr(0, 5));
}

// The end of a left-behind session: when its runner last saw it, if the heartbeat is this
// record's; else its own start, so that nothing is booked rather than a wrong span.
void MarkUnseen(const Settings& settings, PendingBooking& pending) {
  SessionRecord session = ParseSessionRecord(pending.record);
  std::optional<Heartbeat> beat = ReadHeartbeat(settings.tempDir);
  std::optional<RecordIdentity> identity = IdentityOf(RecordOf(settings));
  bool ours = beat && identity && beat->record == *identity &&
              beat->startingTime == session.startingTime && ParseDateText(beat->seenDate);
  pending.lunch = false;
  pending.unseen = true;
  pending.endDate = ours ? beat->seenDate : DateText(DateOfClockTime(session.startingTime));
  pending.endTime = ours ? beat->seenTime : session.startingTime;
  pending.end = SessionEnd{ours ? beat->host : WorkstationName(),
                           DrawingHostName(settings.tempDir, session.fileSelected), ""};
}

// Marked in place of the record first (still a session record to every reader), then moved by
// one rename: a mover killed in between leaves a marked record, which the next one moves as it
// is.
void MoveRecord(const Settings& settings) {
  std::optional<std::string> bytes = dos::ReadOwnFileIfPresent(RecordOf(settings));
  if (!bytes) return;
  PendingBooking pending = ParsePendingBooking(*bytes);
  // A stop killed before it claimed the record marked it with its own end already.
  if (!pending.unseen && pending.endTime.empty()) {
    MarkUnseen(settings, pending);
    dos::WriteOwnFile(RecordOf(settings), FormPendingBooking(pending));
  }
  if (RenameIntoStore(RecordOf(settings), settings.tempDir, kPendingExtension)) {
    RemoveHeartbeat(settings.tempDir);
  }
}

LiveSession Describe(const Settings& settings) {
  std::optional<Heartbeat> beat = ReadHeartbeat(settings.tempDir);
  std::string start;
  try {
    start = ReadSessionRecord(RecordOf(settings)).startingTime;
  } catch (const RunError&) {
    start = beat ? beat->startingTime : "";
  }
  std::string seen = beat ? beat->seenTime : start;
  return {beat ? beat->host : WorkstationName(), HourMinute(start), HourMinute(seen)};
}

}  // namespace

std::string LiveSessionLine(const LiveSession& live) {
  return "A session of yours is running at " + live.host + " since " + live.since + " (last seen " +
         live.lastSeen + ").";
}

std::optional<LiveSession> MoveLeftBehindRecord(const Settings& settings, const OwnLock* held) {
  if (!FileExists(RecordOf(settings))) return std::nullopt;
  std::optional<OwnLock> own;
  if (held == nullptr) {
    auto deadline = std::chrono::steady_clock::now() + kMoverWait;
    while (!(own = OwnLock::Take(HeartbeatLockOf(settings.tempDir)))) {
      if (!FileExists(RecordOf(settings))) return std::nullopt;  // moved by the holder
      if (std::chrono::steady_clock::now() >= deadline) return Describe(settings);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // A lock that stays on this workstation says nothing of a runner on another one.
  bool locksHold = !dos::SharedLockRefusal({settings.tempDir}, settings.trustedDrives);
  if (!locksHold && HeartbeatIsRecent(settings.tempDir)) return Describe(settings);
  try {
    MoveRecord(settings);
  } catch (const RunError&) {
    // A record that cannot be read or moved stays; the launcher replaces it as it always did.
  }
  return std::nullopt;
}
