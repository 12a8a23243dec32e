// Sharing modes across processes: the conflict rule for every pair of modes, a race of many
// processes, a killed holder, and the bounded retry.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <sstream>

#include "temp_drive.h"
#include "tests/support/failure_code.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

namespace {

using dos::Access;
using dos::Sharing;

struct Mode {
  Access access;
  Sharing sharing;
};

// Three accesses times five sharing modes give 15 entries. RunRace refers to them by index.
std::vector<Mode> AllModes() {
  std::vector<Mode> modes;
  for (Access access : {Access::Read, Access::Write, Access::ReadWrite}) {
    for (Sharing sharing : {Sharing::Compatibility, Sharing::DenyNone, Sharing::DenyWrite,
                            Sharing::DenyRead, Sharing::DenyReadWrite}) {
      modes.push_back({access, sharing});
    }
  }
  return modes;
}

// Bits, so that an access and a denial can be compared with a single AND.
constexpr int kRead = 1, kWrite = 2;

// Read gives 1, Write 2 and ReadWrite 3.
int AccessSet(Mode mode) {
  return (mode.access != Access::Write ? kRead : 0) | (mode.access != Access::Read ? kWrite : 0);
}

// Compatibility is the one mode whose denial depends on the access: a reader denies writing, any
// other open denies both. Two compatibility readers therefore share (1 & 2 is 0).
int DenialSet(Mode mode) {
  switch (mode.sharing) {
    case Sharing::Compatibility:
      return mode.access == Access::Read ? kWrite : kRead | kWrite;
    case Sharing::DenyNone:
      return 0;
    case Sharing::DenyWrite:
      return kWrite;
    case Sharing::DenyRead:
      return kRead;
    case Sharing::DenyReadWrite:
      return kRead | kWrite;
  }
  return 0;
}

// Two opens conflict when one's access meets the other's denial.
bool Conflict(Mode a, Mode b) {
  // Both directions count. With read/deny-write held and read-write/deny-none tried, the second's
  // access 3 meets the first's denial 2, although the first's access 1 meets no denial.
  return (AccessSet(b) & DenialSet(a)) != 0 || (AccessSet(a) & DenialSet(b)) != 0;
}

// The enumerators' numeric values index the arrays, so the texts must stay in the enumerators'
// order.
std::string Describe(Mode mode) {
  static const char* const kAccess[] = {"read", "write", "read-write"};
  static const char* const kSharing[] = {"compatibility", "deny-none", "deny-write", "deny-read",
                                         "deny-read-write"};
  return std::string(kAccess[static_cast<int>(mode.access)]) + "/" +
         kSharing[static_cast<int>(mode.sharing)];
}

// The nanosecond part must stay below one second, hence the split: 1500000 microseconds become 1 s
// and 500000000 ns.
void Pause(std::chrono::microseconds length) {
  timespec ts{static_cast<time_t>(length.count() / 1000000),
              static_cast<long>(length.count() % 1000000) * 1000};
  nanosleep(&ts, nullptr);
}

// The holder is a separate process, so that it can be killed and the locks are tested between
// processes. There is room for one holder at a time: a Hold that succeeded must be ended by
// Release or Kill before the next.
class SharingTest : public TempDrive {
 protected:
  // Forks a process that opens the file in mode and holds it until Release (or its death), or
  // for the time given.
  bool Hold(Mode mode, std::chrono::microseconds holdFor = {}) {
    // The child reports on ready whether its open worked, and waits on release for the parent.
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return false;
    holder_ = fork();
    if (holder_ == 0) {
      close(ready[0]);
      // The child must drop its own copy of the writing end, or it would never see the end of the
      // pipe when the parent closes its copy.
      close(release[1]);
      char answer = 'F';
      try {
        dos::SharedFile file = dos::OpenShared("share.dat", mode.access, mode.sharing);
        answer = 'R';
        if (write(ready[1], &answer, 1) != 1) _exit(1);
        if (holdFor.count() > 0) {
          Pause(holdFor);
        } else {
          // Release writes nothing and only closes the pipe, so the read returns 0 and the child
          // leaves through _exit(1). The file's destructor does not run, and the locks go with the
          // process.
          if (read(release[0], &answer, 1) != 1) _exit(1);
        }
      } catch (...) {
        if (write(ready[1], &answer, 1) != 1) _exit(1);
      }
      // _exit keeps the child from going on with the parent's tests and from flushing its copies
      // of the output buffers.
      _exit(0);
    }
    // With this end closed here, a child that dies before answering ends the read below instead of
    // leaving it waiting.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char answer = 'F';
    // The parent waits here until the child has tried its open, so true means that the file is
    // already held.
    bool held = read(ready[0], &answer, 1) == 1 && answer == 'R';
    close(ready[0]);
    return held;
  }

  void Release() {
    // Closing comes first because the child waits for it; waiting first would never return. Once
    // waitpid is back, the holder's locks are gone.
    close(release_);
    waitpid(holder_, nullptr, 0);
  }

  void Kill() {
    // The signal goes out before the pipe is closed, so that the child dies holding the file and
    // does not leave by itself.
    kill(holder_, SIGKILL);
    waitpid(holder_, nullptr, 0);
    close(release_);
  }

  void SetUp() override {
    TempDrive::SetUp();
    MakeFile("c/Jobs/A1/share.dat", 80, LocalTime(2020, 1, 1, 0, 0, 0));
    // Set before any fork, so the children inherit it too.
    setenv("TARVELIN_SHARE_RETRY_MS", "0", 1);
  }

  pid_t holder_ = -1;
  int release_ = -1;
};

// Gives 0 when the open succeeds; the file is closed again at once.
int OpenCode(Mode mode) {
  return FailureCode([&] { dos::OpenShared("share.dat", mode.access, mode.sharing); });
}

TEST_F(SharingTest, EveryPairOfModesConflictsExactlyByTheRule) {
  // All 225 ordered pairs are tried and the wrong ones gathered, so that a broken rule shows its
  // whole pattern in one run.
  std::ostringstream wrong;
  for (Mode held : AllModes()) {
    for (Mode tried : AllModes()) {
      ASSERT_TRUE(Hold(held)) << Describe(held);
      int code = OpenCode(tried);
      Release();
      int expected = Conflict(held, tried) ? kErrPermissionDenied : 0;
      if (code != expected) {
        wrong << Describe(held) << " held, " << Describe(tried) << " tried: " << code << "\n";
      }
    }
  }
  EXPECT_EQ(wrong.str(), "");
}

struct RaceTable {
  static constexpr int kProcesses = 6;
  std::atomic<bool> go;
  // The 1 is added because index 0 is a mode of its own and 0 must mean that nothing is held.
  std::atomic<int> holding[kProcesses];  // mode index + 1 while holding, else 0
  std::atomic<int> violations;
  std::atomic<int> opened;
  std::atomic<int> refused;
};

// Each process opens and closes the file many times in random modes; while it holds the file
// it records its mode and checks the others' against it.
void RunRace(const std::vector<Mode>& modes) {
  setenv("TARVELIN_SHARE_RETRY_MS", "20000", 1);
  // Shared memory mapped before the forks, so that parent and children see the same table.
  // Ordinary memory would be copied, and the parent's counts would stay zero.
  void* memory =
      mmap(nullptr, sizeof(RaceTable), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* table = new (memory) RaceTable{};
  std::vector<pid_t> children;
  for (int me = 0; me < RaceTable::kProcesses; ++me) {
    pid_t pid = fork();
    if (pid == 0) {
      // Fixed seeds give each process its own sequence, the same in every run. This generator
      // turns a seed of 0 into 1, so without the added 1 the first two processes would choose
      // alike.
      std::minstd_rand random(static_cast<unsigned>(me + 1));
      while (!table->go.load()) Pause(std::chrono::microseconds(100));
      for (int round = 0; round < 40; ++round) {
        int index = static_cast<int>(random() % modes.size());
        try {
          dos::SharedFile file =
              dos::OpenShared("share.dat", modes[index].access, modes[index].sharing);
          // Recording comes before looking at the others: of two incompatible holders at the same
          // time, at least one then sees the other. Looking first, both could miss it.
          table->holding[me].store(index + 1);
          for (int other = 0; other < RaceTable::kProcesses; ++other) {
            int theirs = table->holding[other].load();
            if (other != me && theirs != 0 && Conflict(modes[index], modes[theirs - 1])) {
              table->violations.fetch_add(1);
            }
          }
          table->opened.fetch_add(1);
          Pause(std::chrono::microseconds(200 + random() % 300));
          // Cleared while the file is still open, as it closes at the end of the try block. Done
          // later, a process that opened it rightly could find this old entry and count a false
          // violation.
          table->holding[me].store(0);
        } catch (const RunError&) {
          table->refused.fetch_add(1);
        }
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  table->go.store(true);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  EXPECT_EQ(table->violations.load(), 0);
  EXPECT_GT(table->opened.load(), 0);
  // All 6 * 40 = 240 rounds must be accounted for, which also shows that no child ended early.
  EXPECT_EQ(table->opened.load() + table->refused.load(), RaceTable::kProcesses * 40);
  munmap(memory, sizeof(RaceTable));
}

TEST_F(SharingTest, ARaceInMixedModesNeverHasTwoIncompatibleHolders) {
  RunRace(AllModes());
}

// Opens for reading take the guard shared; only setting before checking keeps them apart.
TEST_F(SharingTest, ARaceOfReadersNeverHasTwoIncompatibleHolders) {
  RunRace({{Access::Read, Sharing::DenyRead},
           {Access::Read, Sharing::DenyNone},
           {Access::Read, Sharing::DenyReadWrite},
           {Access::Read, Sharing::Compatibility}});
}

TEST_F(SharingTest, AKilledHolderLeavesNoLock) {
  ASSERT_TRUE(Hold({Access::ReadWrite, Sharing::DenyReadWrite}));
  // This first shows that the lock was real, so that the success after the kill means something.
  EXPECT_EQ(OpenCode({Access::Read, Sharing::DenyNone}), kErrPermissionDenied);
  Kill();
  // The retry time is 0 here, so the file must be free at once.
  EXPECT_EQ(OpenCode({Access::ReadWrite, Sharing::DenyReadWrite}), 0);
}

TEST_F(SharingTest, TheRetryGivesUpWhileAHolderKeepsTheFile) {
  setenv("TARVELIN_SHARE_RETRY_MS", "200", 1);
  ASSERT_TRUE(Hold({Access::Read, Sharing::DenyWrite}));
  auto start = std::chrono::steady_clock::now();
  int code = OpenCode({Access::ReadWrite, Sharing::DenyNone});
  auto waited = std::chrono::steady_clock::now() - start;
  Release();
  EXPECT_EQ(code, kErrPermissionDenied);
  EXPECT_GE(waited, std::chrono::milliseconds(200));  // it did retry
  // Only a loose bound, so that a slow machine does not fail the test.
  EXPECT_LT(waited, std::chrono::seconds(60));
}

TEST_F(SharingTest, TheRetryWinsWhenTheHolderLetsGo) {
  setenv("TARVELIN_SHARE_RETRY_MS", "30000", 1);
  // This holder ends by itself after 100 ms, well within the 30 seconds of retrying. It does not
  // read the release pipe, so Release only closes the pipe and reaps the process.
  ASSERT_TRUE(Hold({Access::Write, Sharing::DenyReadWrite}, std::chrono::milliseconds(100)));
  EXPECT_EQ(OpenCode({Access::Read, Sharing::DenyNone}), 0);
  Release();
}

}  // namespace
