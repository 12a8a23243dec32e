// The job file: its records, the list read from it, and the three changes, alone and against
// other processes working on the same file.
#include "files/job_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/launcher/job_site.h"
#include "tests/support/failure_code.h"
#include "tests/support/temp_site.h"
#include "util/run_error.h"

namespace {

using JobFileTest = JobSite;

TEST_F(JobFileTest, MissingFileLoadsEmptyAndIsCreated) {
  std::vector<std::string> list{"old"};
  int16_t count = 5;
  LoadJobList(jobDir_, list, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, std::vector<std::string>(11));
  EXPECT_TRUE(HostFileExists(HostJobFile()));
  EXPECT_EQ(JobFileBytes(), "");
}

TEST_F(JobFileTest, ListHoldsEveryRecordWithScratchSpaceAbove) {
  WriteJobFile(TestJobFile(12));
  std::vector<std::string> list;
  int16_t count = 0;
  LoadJobList(jobDir_, list, count);
  ASSERT_EQ(count, 12);
  ASSERT_EQ(list.size(), 23u);
  EXPECT_EQ(list[0], "");
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(list[i], TestJobLine(i));
  EXPECT_EQ(list[13], "");
}

TEST_F(JobFileTest, DamagedEndReadsAsBytesAndBlanks) {
  WriteJobFile(TestJobFile(1) + TestJobRecord(2).substr(0, 40));
  std::vector<std::string> list;
  int16_t count = 0;
  LoadJobList(jobDir_, list, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[2], JobListLine(ParseJobRecord(TestJobRecord(2).substr(0, 40))));
  EXPECT_EQ(ReadJobRecord(jobDir_, 2), TestJobRecord(2).substr(0, 40) + std::string(26, ' '));
}

TEST_F(JobFileTest, AppendGoesToTheFileAsItIsNow) {
  WriteJobFile(TestJobFile(1));
  // Another workstation added a job after this one loaded its list of one.
  WriteJobFile(TestJobFile(2));
  EXPECT_EQ(AppendJobRecord(jobDir_, TestJobRecord(3)), 3);
  EXPECT_EQ(JobFileBytes(), TestJobFile(3));
}

// A damaged end: a short last record is completed with blanks (as it reads), a fragment too
// short to count as a record is written over.
TEST_F(JobFileTest, AppendAfterADamagedEndKeepsEveryRecordWhole) {
  const std::string partial = TestJobRecord(2).substr(0, 40);
  const std::pair<std::string, std::string> cases[] = {
      {TestJobFile(1) + partial,
       TestJobFile(1) + partial + std::string(26, ' ') + TestJobRecord(3)},
      {TestJobFile(1) + TestJobRecord(2).substr(0, 20), TestJobFile(1) + TestJobRecord(3)},
  };
  for (const auto& [before, after] : cases) {
    WriteJobFile(before);
    AppendJobRecord(jobDir_, TestJobRecord(3));
    EXPECT_EQ(JobFileBytes(), after) << before.size() << " bytes before";
  }
}

// Room for part of the record only: the write stops part-way, and the file is cut back to what
// it was, so that no record after it is shifted.
TEST_F(JobFileTest, AppendThatFailsPartWayLeavesTheFileAsItWas) {
  const std::string cases[] = {TestJobFile(2), TestJobFile(1) + TestJobRecord(2).substr(0, 40),
                               TestJobFile(2) + TestJobRecord(3).substr(0, 10)};
  for (const std::string& before : cases) {
    WriteJobFile(before);
    int code = InChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(before.size() + 30), RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      return FailureCode([&] { AppendJobRecord(jobDir_, TestJobRecord(4)); });
    });
    EXPECT_EQ(code, kErrDiskFull) << before.size() << " bytes before";
    EXPECT_EQ(JobFileBytes(), before);
  }
}

TEST_F(JobFileTest, RewriteChecksTheRecordFirst) {
  WriteJobFile(TestJobFile(3));
  EXPECT_TRUE(RewriteJobRecord(jobDir_, 2, TestJobRecord(2), TestJobRecord(7)));
  EXPECT_EQ(JobFileBytes(), TestJobRecord(1) + TestJobRecord(7) + TestJobRecord(3));
  // Record 2 is no longer what the dialog read, or no longer there.
  EXPECT_FALSE(RewriteJobRecord(jobDir_, 2, TestJobRecord(2), TestJobRecord(8)));
  WriteJobFile(TestJobFile(1));
  EXPECT_FALSE(RewriteJobRecord(jobDir_, 2, TestJobRecord(2), TestJobRecord(8)));
  EXPECT_EQ(JobFileBytes(), TestJobFile(1));
}

TEST_F(JobFileTest, RemoveKeepsTheOrderAndBacksUpEveryRecord) {
  WriteJobFile(TestJobFile(5));
  ASSERT_TRUE(RemoveJobRecord(jobDir_, 3, TestJobLine(3)));
  EXPECT_EQ(JobFileBytes(),
            TestJobRecord(1) + TestJobRecord(2) + TestJobRecord(4) + TestJobRecord(5));
  EXPECT_EQ(ReadHostFile(HostBackup()), TestJobFile(5));
  // The next deletion replaces the backup.
  ASSERT_TRUE(RemoveJobRecord(jobDir_, 4, TestJobLine(5)));
  EXPECT_EQ(JobFileBytes(), TestJobRecord(1) + TestJobRecord(2) + TestJobRecord(4));
  EXPECT_EQ(ReadHostFile(HostBackup()),
            TestJobRecord(1) + TestJobRecord(2) + TestJobRecord(4) + TestJobRecord(5));
}

TEST_F(JobFileTest, RemovingTheOnlyRecordLeavesAnEmptyFile) {
  WriteJobFile(TestJobFile(1));
  ASSERT_TRUE(RemoveJobRecord(jobDir_, 1, TestJobLine(1)));
  EXPECT_EQ(JobFileBytes(), "");
  EXPECT_EQ(ReadHostFile(HostBackup()), TestJobFile(1));
}

TEST_F(JobFileTest, RemoveRefusesARecordThatIsNoLongerTheOneShown) {
  WriteJobFile(TestJobFile(4));
  // Elsewhere record 2 was deleted, so record 2 is now job 3; or the file became shorter.
  WriteJobFile(TestJobRecord(1) + TestJobRecord(3) + TestJobRecord(4));
  EXPECT_FALSE(RemoveJobRecord(jobDir_, 2, TestJobLine(2)));
  EXPECT_FALSE(RemoveJobRecord(jobDir_, 4, TestJobLine(4)));
  EXPECT_EQ(JobFileBytes(), TestJobRecord(1) + TestJobRecord(3) + TestJobRecord(4));
  EXPECT_FALSE(HostFileExists(HostBackup()));
}

TEST_F(JobFileTest, TwoProcessesAddingAtOnceBothLand) {
  WriteJobFile("");
  constexpr int kEach = 40;
  int first = StartChild([&] {
    for (int i = 0; i < kEach; ++i) AppendJobRecord(jobDir_, TestJobRecord(1000 + i));
    return 0;
  });
  int second = StartChild([&] {
    for (int i = 0; i < kEach; ++i) AppendJobRecord(jobDir_, TestJobRecord(2000 + i));
    return 0;
  });
  EXPECT_EQ(WaitChild(first), 0);
  EXPECT_EQ(WaitChild(second), 0);
  std::string bytes = JobFileBytes();
  ASSERT_EQ(bytes.size(), 2u * kEach * 66);
  // Every record whole, each process's in its own order.
  int next[2] = {1000, 2000};
  for (size_t offset = 0; offset < bytes.size(); offset += 66) {
    std::string record = bytes.substr(offset, 66);
    int which = record == TestJobRecord(next[0]) ? 0 : 1;
    ASSERT_EQ(record, TestJobRecord(next[which])) << "at " << offset;
    ++next[which];
  }
}

TEST_F(JobFileTest, EditAndDeleteThatMeetAChangeFromAnotherProcessWriteNothing) {
  WriteJobFile(TestJobFile(3));
  std::string readForEdit = ReadJobRecord(jobDir_, 2);
  // Another process edits record 2 while this one's dialog runs, then deletes record 1.
  ASSERT_EQ(
      InChild([&] { return RewriteJobRecord(jobDir_, 2, readForEdit, TestJobRecord(9)) ? 0 : 1; }),
      0);
  EXPECT_FALSE(RewriteJobRecord(jobDir_, 2, readForEdit, TestJobRecord(8)));
  EXPECT_FALSE(RemoveJobRecord(jobDir_, 2, TestJobLine(2)));
  ASSERT_EQ(InChild([&] { return RemoveJobRecord(jobDir_, 1, TestJobLine(1)) ? 0 : 1; }), 0);
  std::string after = TestJobRecord(9) + TestJobRecord(3);
  EXPECT_EQ(JobFileBytes(), after);
  EXPECT_FALSE(RemoveJobRecord(jobDir_, 2, TestJobLine(9)));
  EXPECT_FALSE(RewriteJobRecord(jobDir_, 1, TestJobRecord(1), TestJobRecord(8)));
  EXPECT_EQ(JobFileBytes(), after);
}

// A deletion killed at any moment leaves the job file with all n records or with n - 1, every
// one whole and in order; never empty, short or torn.
TEST_F(JobFileTest, DeletionKilledAtAnyMomentLeavesAWholeFile) {
  constexpr int kRecords = 60;
  constexpr int kRuns = 150;
  const std::string whole = TestJobFile(kRecords);
  std::mt19937 random(12345);
  auto deleteIn = [&](int k) {
    return StartChild([&, k] {
      return RemoveJobRecord(jobDir_, static_cast<int16_t>(k), TestJobLine(k)) ? 0 : 1;
    });
  };
  // How long a whole deletion takes here, from the fork to its end; the kills fall anywhere
  // in one and a half times that.
  std::chrono::steady_clock::duration longest{};
  for (int i = 0; i < 5; ++i) {
    WriteJobFile(whole);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(WaitChild(deleteIn(1)), 0);
    longest = std::max(longest, std::chrono::steady_clock::now() - start);
  }
  auto window = std::chrono::duration_cast<std::chrono::microseconds>(longest * 3 / 2).count();
  int killedEarly = 0, run = 0;
  // The machine's load may change meanwhile: a window that only ever catches one outcome is
  // widened or narrowed until the kills fall on both sides of the replacement.
  for (; run < kRuns || (run < 4 * kRuns && (killedEarly == 0 || killedEarly == run)); ++run) {
    if (run > 0 && run % 50 == 0 && killedEarly == run) window *= 2;
    if (run > 0 && run % 50 == 0 && killedEarly == 0) window /= 2;
    WriteJobFile(whole);
    int k = 1 + static_cast<int>(random() % kRecords);
    std::string without = whole;
    without.erase(static_cast<size_t>(k - 1) * 66, 66);
    int pid = deleteIn(k);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (window + 1)));
    kill(pid, SIGKILL);
    int status = WaitChild(pid);
    std::string bytes = JobFileBytes();
    ASSERT_TRUE(bytes == whole || bytes == without)
        << "run " << run << ": " << bytes.size() << " bytes after status " << status;
    if (bytes == whole) ++killedEarly;
  }
  // Both outcomes came up, so the kills fell before, during and after the replacement.
  EXPECT_GT(killedEarly, 0);
  EXPECT_LT(killedEarly, run);
  RecordProperty("window_us", static_cast<int>(window));
  RecordProperty("killed_before_the_new_file_stood", killedEarly);

  // The temporary files that killed deletions left went with the deletions after them, and
  // the last kill's with the next one: none piles up.
  auto leftovers = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(HostDir())) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("tarvelin.job.") || name.starts_with("tarvelin.bak.")) ++count;
    }
    return count;
  };
  WriteJobFile(whole);
  ASSERT_EQ(WaitChild(deleteIn(1)), 0);
  EXPECT_EQ(leftovers(), 0);
}

}  // namespace
