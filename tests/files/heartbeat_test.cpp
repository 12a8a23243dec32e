// The heartbeat beside the session record: written and read back, its lock, and the move of a
// record left behind into the pending store.
#include "files/heartbeat.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "files/file_names.h"
#include "files/pending_store.h"
#include "files/pending_store_booking.h"
#include "files/pending_store_unseen.h"
#include "files/settings.h"
#include "tests/support/temp_site.h"
#include "util/dos/host_dirs.h"

namespace {

// The record identity here is made up. A test that needs the heartbeat to belong to its own
// session record overwrites it with IdentityOf that file; left alone, it stands for another
// record's heartbeat.
const Heartbeat kBeat{
    "ws-07", {2049, 1234567, 1767000000, 123456789}, "09:15:00", "2026-03-04", "11:02:40"};

// The second heartbeat has an empty host, an empty start and a zeroed identity, so empty values
// must come back as empty values and not make the text unreadable.
TEST(HeartbeatFile, RoundTrips) {
  for (Heartbeat beat : {kBeat, Heartbeat{"", {}, "", "2026-12-31", "00:00:00"}}) {
    std::optional<Heartbeat> read = ParseHeartbeat(FormHeartbeat(beat));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->host, beat.host);
    EXPECT_EQ(read->record, beat.record);
    EXPECT_EQ(read->startingTime, beat.startingTime);
    EXPECT_EQ(read->seenDate, beat.seenDate);
    EXPECT_EQ(read->seenTime, beat.seenTime);
  }
}

TEST(HeartbeatFile, BytesThatAreNoHeartbeatAreRefused) {
  std::string whole = FormHeartbeat(kBeat);
  // Each text breaks one rule: nothing at all, the end cut off before "Seen=", a byte before the
  // first key, an identity without its part after the dot, an identity with a letter after it, and
  // a last sight that has a date but no time.
  for (const std::string& bytes :
       {std::string(), whole.substr(0, whole.find("Seen=")), "x" + whole,
        std::string(
            "Host=a\r\nRecord=1 2 3\r\nStarting Time=09:15:00\r\nSeen=2026-03-04 11:02:40\r\n"),
        std::string(
            "Host=a\r\nRecord=1 2 3.x\r\nStarting Time=09:15:00\r\nSeen=2026-03-04 11:02:40\r\n"),
        std::string("Host=a\r\nRecord=1 2 3.4\r\nStarting Time=09:15:00\r\nSeen=2026-03-04\r\n")}) {
    EXPECT_FALSE(ParseHeartbeat(bytes)) << bytes;
  }
}

class HeartbeatSite : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    MakeDir("c/temp");
    // The mode is set by chmod so that it does not depend on the umask the tests run under.
    chmod(Host("c/temp").c_str(), 0700);
    // The settings name the directory by its DOS path, while the tests look at the same files
    // through Host("c/temp/..."). Both must go on meaning one directory.
    settings.tempDir = "C:\\TEMP\\";
    settings.sessionFile = "C:\\TEMP\\TARVELIN.TMP";
    settings.logDir = "F:\\";
  }
  // Writes a session record as a run would leave it behind. The start matters to the mover: a
  // heartbeat counts as this record's only when its starting time agrees, beside the file's
  // identity.
  void Record(const std::string& start = "09:15:00") {
    WriteHostFile(Host("c/temp/TARVELIN.TMP"),
                  "banner\r\nrule\r\nUser Name=Ann\r\nJob Description=House\r\nJob#=123  \r\n"
                  "Sub#=2  \r\nFile Selected=house.dwg\r\nStarting Time=" +
                      start + "\r\n");
    chmod(Host("c/temp/TARVELIN.TMP").c_str(), 0600);
  }
  // The pending bookings are told by their .PND ending alone, so the record, the heartbeat and
  // lock files in the same directory are not counted.
  std::vector<std::string> Store() const {
    std::vector<std::string> names;
    for (const std::string& name : HostDirectoryNames(Host("c/temp"))) {
      if (name.ends_with(".PND")) names.push_back(name);
    }
    return names;
  }
  // Expects exactly one pending booking and reads it. With none it returns an empty booking
  // instead of indexing an empty list, so the test reports its failures and does not crash.
  PendingBooking Moved() const {
    std::vector<std::string> names = Store();
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? PendingBooking{}
                         : ParsePendingBooking(ReadHostFile(Host("c/temp/" + names[0])));
  }
  Settings settings;
};

// Held by a process, the lock is not to be had by another; the programs it starts never hold it.
TEST_F(HeartbeatSite, TheLockIsHeldByItsTakerAloneAndNeverByItsPrograms) {
  // The pipe brings back the program's process id, and its arrival also tells that the lock is
  // taken and the program started.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = StartChild([&] {
    std::optional<OwnLock> lock = OwnLock::Take(HeartbeatLockOf(settings.tempDir));
    if (!lock) return 2;
    pid_t program;
    char* argv[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>("30"), nullptr};
    // A started program inherits the descriptors that are not closed on exec. A lock tied to an
    // open file would then live on in the program after its taker had died, which the last Take
    // below would show.
    if (posix_spawn(&program, argv[0], nullptr, nullptr, argv, nullptr) != 0) return 3;
    (void)!write(ready[1], &program, sizeof program);
    // Keeps the process, and the lock with it, until it is killed.
    pause();
    return 0;
  });
  pid_t program = 0;
  // Blocks until the child has written, so the attempt below cannot come before the lock is held.
  ASSERT_EQ(read(ready[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
  EXPECT_FALSE(OwnLock::Take(HeartbeatLockOf(settings.tempDir))) << "held by another process";
  // SIGKILL leaves no time for destructors, so the lock has to go with the process itself. The
  // child is waited for first, since until it has ended the lock may still be held.
  kill(holder, SIGKILL);
  WaitChild(holder);
  EXPECT_TRUE(OwnLock::Take(HeartbeatLockOf(settings.tempDir)))
      << "its program, still running, holds none";
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

// A run that trusts what it found of its directories (korvash) sees the lock, the heartbeat and
// the probe come and go, though they are made and deleted by host calls of their own.
TEST_F(HeartbeatSite, ATrustedRunSeesItsLocksAndHeartbeatComeAndGo) {
  // Done in a child process, so that the changed way of looking up directories does not stay on
  // for the other tests in this one.
  int failed = InChild([&] {
    dos::TrustHostDirsForRun();
    int step = 0;
    // Counts the check and passes its result on. Each failed check returns the count as the
    // child's status: 3 means that the lock's name was still seen after the lock was let go. Zero
    // is left for success.
    auto check = [&](bool holds) { return ++step, holds; };
    // Asks both ways, by the directory's list of names and by the single entry, because either
    // could give an outdated answer on its own. No list at all counts as not there.
    auto there = [&](std::string_view name) {
      std::string host = Host("c/temp/" + std::string(name));
      auto names = dos::HostNamesForLookup(Host("c/temp"));
      bool listed = names && std::find(names->begin(), names->end(), name) != names->end();
      return listed && dos::HostEntryExists(host);
    };
    // The opposite on both ways of asking. It is not simply the negation of there: a missing list,
    // or two answers that disagree, fail both.
    auto gone = [&](std::string_view name) {
      auto names = dos::HostNamesForLookup(Host("c/temp"));
      return names && std::find(names->begin(), names->end(), name) == names->end() &&
             !dos::HostEntryExists(Host("c/temp/" + std::string(name)));
    };
    std::string lock = settings.tempDir + std::string(kClaimLockName);
    if (!check(gone(kClaimLockName))) return step;
    {
      // The block bounds the lock's life. When held is destroyed at its end, the file must go too,
      // as the next check requires.
      std::optional<OwnLock> held = OwnLock::Take(lock, true);
      if (!check(held && there(kClaimLockName))) return step;
    }
    if (!check(gone(kClaimLockName))) return step;
    WriteHeartbeat(settings.tempDir, kBeat);
    if (!check(there(kHeartbeatFileName) && HeartbeatIsRecent(settings.tempDir))) return step;
    // HeartbeatIsRecent has just been called, so its probe file must already be deleted, and be
    // seen as deleted.
    if (!check(gone(kHeartbeatProbeName))) return step;
    RemoveHeartbeat(settings.tempDir);
    if (!check(gone(kHeartbeatFileName))) return step;
    return 0;
  });
  EXPECT_EQ(failed, 0) << "the check that failed, counted from 1";
}

// No heartbeat counts as not recent. The directory listing at the end also shows that neither
// writing nor asking leaves a helper file beside the heartbeat.
TEST_F(HeartbeatSite, AFreshHeartbeatIsRecent) {
  EXPECT_FALSE(HeartbeatIsRecent(settings.tempDir));
  WriteHeartbeat(settings.tempDir, kBeat);
  EXPECT_TRUE(HeartbeatIsRecent(settings.tempDir));
  EXPECT_EQ(HostDirectoryNames(Host("c/temp")), (std::set<std::string>{"TARVELIN.HBT"}));
}

// The end of a left-behind session: the heartbeat's last sight of it when the heartbeat is
// this record's, else its own start.
TEST_F(HeartbeatSite, ALeftBehindRecordIsMovedEndedUnseen) {
  // One state of the heartbeat and the end expected from it. An empty host means that the host is
  // not checked.
  struct Case {
    const char* what;
    bool beat;
    bool sameRecord;
    const char* beatStart;
    const char* endTime;
    const char* host;
  };
  // Only the first row matches in both identity and start, so only it ends at 11:02:40, the last
  // sight. The third has the right identity but the start 08:00:00, and so falls back to the
  // record's own 09:15:00.
  const Case cases[] = {
      {"its own heartbeat", true, true, "09:15:00", "11:02:40", "ws-07"},
      {"another record's heartbeat", true, false, "09:15:00", "09:15:00", ""},
      {"a heartbeat of another start", true, true, "08:00:00", "09:15:00", ""},
      {"no heartbeat", false, false, "", "09:15:00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty directory, since Moved expects one pending booking and a
    // heartbeat of the case before would change the result.
    std::filesystem::remove_all(Host("c/temp"));
    MakeDir("c/temp");
    chmod(Host("c/temp").c_str(), 0700);
    Record();
    if (c.beat) {
      Heartbeat beat = kBeat;
      beat.startingTime = c.beatStart;
      // The identity can only be taken after Record has written the file, because it is that very
      // file's.
      if (c.sameRecord) beat.record = *IdentityOf(settings.sessionFile);
      WriteHeartbeat(settings.tempDir, beat);
    }
    EXPECT_FALSE(MoveLeftBehindRecord(settings, nullptr));
    EXPECT_FALSE(HostFileExists(Host("c/temp/TARVELIN.TMP")));
    PendingBooking moved = Moved();
    EXPECT_TRUE(moved.unseen);
    EXPECT_FALSE(moved.lunch);
    EXPECT_EQ(moved.endTime, c.endTime);
    ASSERT_TRUE(moved.end);
    if (*c.host != '\0') {
      EXPECT_EQ(moved.end->host, c.host);
    }
    EXPECT_NE(moved.record.find("Starting Time=09:15:00\r\n"), std::string::npos);
    std::vector<std::string> listing = PendingListing(settings);
    ASSERT_EQ(listing.size(), 2u);
    // The listing shows hours and minutes only: 11:02:40 appears as "last seen 11:02".
    EXPECT_NE(listing[1].find(std::string("(ended unseen, last seen ") +
                              std::string(c.endTime).substr(0, 5) + ")"),
              std::string::npos)
        << listing[1];
  }
}

// A mover killed after marking the record: the next one moves the marked record as it is.
TEST_F(HeartbeatSite, AMarkedRecordIsMovedAsItIs) {
  Record();
  // End time and host differ from what the mover would work out by itself: without a heartbeat it
  // would take the start, 09:15:00. Finding 10:30:00 and ws-03 therefore shows that the mark was
  // kept.
  PendingBooking marked{ReadHostFile(Host("c/temp/TARVELIN.TMP")), false, "2026-03-04", "10:30:00",
                        SessionEnd{"ws-03", "HOUSE.DWG", ""},      true};
  // The marked booking stands under the session record's own name, so the mover has to tell by the
  // contents which of the two it has found.
  WriteHostFile(Host("c/temp/TARVELIN.TMP"), FormPendingBooking(marked));
  EXPECT_FALSE(MoveLeftBehindRecord(settings, nullptr));
  PendingBooking moved = Moved();
  EXPECT_EQ(moved.endTime, "10:30:00");
  ASSERT_TRUE(moved.end);
  EXPECT_EQ(moved.end->host, "ws-03");
}

// A session whose runner holds the lock is alive: nothing is touched, and it is described.
TEST_F(HeartbeatSite, ALiveSessionIsLeftAndDescribed) {
  Record();
  Heartbeat beat = kBeat;
  beat.record = *IdentityOf(settings.sessionFile);
  WriteHeartbeat(settings.tempDir, beat);
  std::optional<OwnLock> lock = OwnLock::Take(HeartbeatLockOf(settings.tempDir));
  ASSERT_TRUE(lock);
  // The mover runs in a process other than the lock's holder, as a second run would. Status 2
  // means that no live session was reported, 3 that its description differs.
  int status = InChild([&] {
    std::optional<LiveSession> live = MoveLeftBehindRecord(settings, nullptr);
    if (!live) return 2;
    return LiveSessionLine(*live) ==
                   "A session of yours is running at ws-07 since 09:15 (last seen 11:02)."
               ? 0
               : 3;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(HostFileExists(Host("c/temp/TARVELIN.TMP")));
  EXPECT_TRUE(Store().empty());
}

// Two runs at once on one left-behind record: it is moved once.
TEST_F(HeartbeatSite, TwoRunsAtOnceMoveItOnce) {
  // Whether the two movers collide depends on timing, so one round could pass by luck.
  for (int round = 0; round < 20; ++round) {
    std::filesystem::remove_all(Host("c/temp"));
    MakeDir("c/temp");
    chmod(Host("c/temp").c_str(), 0700);
    Record();
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    auto mover = [&] {
      char byte;
      // Each mover waits for one byte. The two bytes are written only after both processes exist,
      // so they set off nearly together.
      if (read(go[0], &byte, 1) != 1) return 2;
      // The mover that comes second must not take the first for a running session, so a reported
      // live session is a failure too.
      return MoveLeftBehindRecord(settings, nullptr) ? 3 : 0;
    };
    pid_t first = StartChild(mover);
    pid_t second = StartChild(mover);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    EXPECT_EQ(WaitChild(first), 0);
    EXPECT_EQ(WaitChild(second), 0);
    close(go[0]);
    close(go[1]);
    EXPECT_EQ(Store().size(), 1u) << "round " << round;
    EXPECT_FALSE(HostFileExists(Host("c/temp/TARVELIN.TMP")));
  }
}

}  // namespace
