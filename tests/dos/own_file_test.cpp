/*
 * Checks that a program's own files are written privately and whole, and are read back only when
 * no other account could have changed them. Most tests set up one host file under C:\T, call the
 * write or the read on its DOS path, and compare the host's mode, inode, listing and bytes, or the
 * text of the refusal. The fixture starts with a private directory and a known umask, which the
 * tests then loosen case by case. Two tests go further: one kills the writer in a child process,
 * the other runs two accounts against each other in a shared directory.
 */
#include "util/dos/own_file.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "tests/support/failure_code.h"
#include "tests/support/temp_site.h"
#include "tests/support/test_users.h"
#include "util/run_error.h"

namespace {

// RecordHost gives the host path of this same file, so the two must change together.
constexpr const char* kRecord = "C:\\T\\TARVELIN.TMP";

// The message of the refusal that fn throws, empty when it throws none.
std::string Refusal(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RunError& failure) {
    // A failure without a text becomes "code" and its number, so that it cannot be mistaken for
    // the empty string that means nothing was thrown.
    return failure.detail.empty() ? "code " + std::to_string(failure.code) : failure.detail;
  }
  return "";
}

class OwnFileTest : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    MakeDir("c/t");
    // A directory that others may write and that is not sticky is refused, so the tests start from
    // one closed to everybody else.
    ASSERT_EQ(chmod(Host("c/t").c_str(), 0700), 0);
    // The umask belongs to the whole process. Tests change it again, and TearDown puts back the
    // value kept here.
    oldMask_ = umask(022);
  }
  void TearDown() override {
    umask(oldMask_);
    TempSite::TearDown();
  }
  std::string RecordHost() const { return Host("c/t/TARVELIN.TMP"); }
  // The mode is set after the file is written because the umask would trim it at creation: 0666
  // under 022 would come out as 0644.
  void MakeHostFile(const std::string& path, mode_t mode) {
    WriteHostFile(path, "old\r\n");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }

  mode_t oldMask_ = 022;
};

TEST_F(OwnFileTest, WrittenPrivateAndWholeWhateverTheUmaskAndWhatStoodThere) {
  struct Case {
    const char* what;
    mode_t umask;
    std::function<void()> before;
  };
  // It lies on the other drive so that the listing of C:\T can be expected to hold the record
  // alone.
  std::string elsewhere = Host("f/target");
  Case cases[] = {
      {"nothing, umask 0", 0, [] {}},
      {"a file 0664, umask 002", 002, [&] { MakeHostFile(RecordHost(), 0664); }},
      {"a file 0666, umask 022", 022, [&] { MakeHostFile(RecordHost(), 0666); }},
      {"a link to another file", 002,
       [&] {
         MakeHostFile(elsewhere, 0666);
         ASSERT_EQ(symlink(elsewhere.c_str(), RecordHost().c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // For a symbolic link this removes the link and leaves its target, whose contents are compared
    // after the loop.
    std::remove(RecordHost().c_str());
    c.before();
    struct stat before {};
    // lstat looks at the link itself, not its target, so the inode comparison also covers a link
    // that was replaced by a regular file.
    bool existed = lstat(RecordHost().c_str(), &before) == 0;
    umask(c.umask);
    dos::WriteOwnFile(kRecord, "new\r\n");

    struct stat after {};
    ASSERT_EQ(lstat(RecordHost().c_str(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    // The mode must be exactly 0600 for each umask, including 0, which by itself would take away
    // no bits, and 002, which would leave the group its write permission.
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_uid, geteuid());
    // Never the old file rewritten in place, which would keep its mode and its other writers.
    if (existed) {
      EXPECT_NE(after.st_ino, before.st_ino);
    }
    EXPECT_EQ(ReadHostFile(RecordHost()), "new\r\n");
    // A temporary file left beside the record would show up here as a second name.
    EXPECT_EQ(HostDirectoryNames(Host("c/t")), std::set<std::string>{"TARVELIN.TMP"});
    EXPECT_EQ(dos::ReadOwnFile(kRecord), "new\r\n");
  }
  // The write must replace the link and not go through it, so the target keeps its old bytes.
  EXPECT_EQ(ReadHostFile(elsewhere), "old\r\n");
}

TEST_F(OwnFileTest, ReadRefusesWhatAnotherCouldHaveWrittenAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string said;  // empty: read back
  };
  std::string own = Host("f/own");
  // Write permission for group or others is what refuses a mode: 0620 and 0602 fail, while 0644
  // lets others only read and passes. A link is refused even when it leads to a file that would
  // itself pass. The pipe has no writer, so a plain blocking open would hang there instead of
  // refusing.
  Case cases[] = {
      {"0600", [&] { MakeHostFile(RecordHost(), 0600); }, ""},
      {"0400", [&] { MakeHostFile(RecordHost(), 0400); }, ""},
      {"0644", [&] { MakeHostFile(RecordHost(), 0644); }, ""},
      {"group may write", [&] { MakeHostFile(RecordHost(), 0620); }, "mode 0620"},
      {"others may write", [&] { MakeHostFile(RecordHost(), 0602); }, "mode 0602"},
      {"a link to a file of one's own",
       [&] {
         MakeHostFile(own, 0600);
         ASSERT_EQ(symlink(own.c_str(), RecordHost().c_str()), 0);
       },
       "symbolic link"},
      {"a directory", [&] { ASSERT_EQ(mkdir(RecordHost().c_str(), 0700), 0); }, "a directory"},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(RecordHost().c_str(), 0600), 0); }, "a pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This also removes the empty directory that one case leaves, without which the pipe after it
    // could not be made.
    std::remove(RecordHost().c_str());
    c.make();
    if (c.said.empty()) {
      EXPECT_EQ(dos::ReadOwnFile(kRecord), "old\r\n");
      EXPECT_EQ(dos::ReadOwnFileIfPresent(kRecord), "old\r\n");
      continue;
    }
    std::string said = Refusal([] { dos::ReadOwnFile(kRecord); });
    EXPECT_NE(said.find(kRecord), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(FailureCode([] { dos::ReadOwnFile(kRecord); }), kErrPathFileAccess);
    // Only a missing file is no failure to the read that allows one.
    EXPECT_EQ(Refusal([] { dos::ReadOwnFileIfPresent(kRecord); }), said);
  }
  // With nothing there the two reads part ways: one throws file not found, the other returns no
  // value.
  std::remove(RecordHost().c_str());
  EXPECT_EQ(FailureCode([] { dos::ReadOwnFile(kRecord); }), kErrFileNotFound);
  EXPECT_EQ(dos::ReadOwnFileIfPresent(kRecord), std::nullopt);
}

TEST_F(OwnFileTest, ADirectoryOthersMayWriteMustBeSticky) {
  struct Case {
    mode_t mode;
    bool refused;
  };
  // Group or others with write permission need the sticky bit beside it: 0730 has 020 set and is
  // refused, 01770 has it too but is sticky, and 0755 has neither write bit.
  for (Case c : {Case{0777, true}, Case{0770, true}, Case{0730, true}, Case{0755, false},
                 Case{01777, false}, Case{01770, false}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(chmod(Host("c/t").c_str(), c.mode), 0);
    std::string wrote = Refusal([] { dos::WriteOwnFile(kRecord, "x"); });
    // In the first row the write was refused, so no file exists, yet the read must still complain
    // of the directory. The directory is therefore judged before the missing file is noticed.
    std::string read = Refusal([] { dos::ReadOwnFile(kRecord); });
    if (!c.refused) {
      EXPECT_EQ(wrote, "");
      EXPECT_EQ(read, "");
      continue;
    }
    for (const std::string& said : {wrote, read}) {
      EXPECT_NE(said.find("not sticky"), std::string::npos) << said;
      EXPECT_NE(said.find("C:\\T\\"), std::string::npos) << said;
    }
  }
}

// Killed at any moment, a write leaves the old file or the new one, whole: never an empty or a
// short one, as a file rewritten in place would.
TEST_F(OwnFileTest, AWriteKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  // Different letters and lengths make a mixture, a short file or an empty one differ from both
  // whole versions.
  const std::string old(4000, 'o'), fresh(6000, 'n');
  // The fixed seed repeats the same delays on each execution, though where the child has got to by
  // then still varies.
  std::mt19937 random(4711);
  int killedEarly = 0;
  constexpr int kRuns = 120;
  for (int run = 0; run < kRuns; ++run) {
    dos::WriteOwnFile(kRecord, old);
    int pid = StartChild([&] {
      dos::WriteOwnFile(kRecord, fresh);
      return 0;
    });
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    // The child may have finished by now, but its process id stays taken until WaitChild collects
    // it, so the signal cannot reach another process. Waiting also makes sure that no write is
    // still going on when the file is read.
    kill(pid, SIGKILL);
    WaitChild(pid);
    std::string bytes = ReadHostFile(RecordHost());
    ASSERT_TRUE(bytes == old || bytes == fresh) << "run " << run << ": " << bytes.size();
    if (bytes == old) ++killedEarly;
  }
  // Recorded and not checked, because the number depends on the machine's speed. A value of 0 or
  // 120 would show that the kills all fell on one side of the replacement.
  RecordProperty("killed_before_the_new_file_stood", killedEarly);
  // What the killed writes left beside it goes with the next write.
  dos::WriteOwnFile(kRecord, fresh);
  EXPECT_EQ(HostDirectoryNames(Host("c/t")), std::set<std::string>{"TARVELIN.TMP"});
}

// Two accounts in one group share a temporary directory, as a site with umask 002 does.
TEST_F(OwnFileTest, AnotherAccountInTheSharedDirectoryCannotChangeOrPlantOwnFiles) {
  if (std::string why = TestUsers::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TestUsers users;
  std::string group = users.AddGroup();
  TestUser victim = users.Add(group);
  TestUser attacker = users.Add(group);
  // Other accounts need search permission on each directory above the shared one to reach it at
  // all.
  for (const std::string& dir : {base_, Host("c")}) ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  // Root owns the directory, so neither account has the directory owner's right to remove other
  // people's files from a sticky one.
  ASSERT_EQ(chown(Host("c/t").c_str(), 0, getgrnam(group.c_str())->gr_gid), 0);
  std::string shared = Host("c/t");
  std::string planted = Host("c/t/LOADACAD.BAT");
  auto asVictim = [&](const std::function<void()>& body) {
    return AsUser(victim, 002, [&] {
      body();
      return 0;
    });
  };

  // Group-writable and not sticky: the other account could replace anything, so nothing is
  // written or read there.
  ASSERT_EQ(chmod(shared.c_str(), 0775), 0);
  EXPECT_EQ(asVictim([] { dos::WriteOwnFile(kRecord, "mine"); }), 99);
  EXPECT_FALSE(HostFileExists(RecordHost()));

  // With the sticky bit, members of the group may still create files here, but only a file's
  // owner, the directory's owner or root may remove or rename it.
  ASSERT_EQ(chmod(shared.c_str(), 01775), 0);
  ASSERT_EQ(asVictim([] { dos::WriteOwnFile(kRecord, "Starting Time=08:00:00\r\n"); }), 0);
  // The result counts the attempts that succeeded, so 0 means that opening, removing and replacing
  // the record all failed. Opening fails on the record's 0600 mode, the other two on the sticky
  // directory.
  int attack = AsUser(attacker, 002, [&] {
    int tries = 0;
    if (open(RecordHost().c_str(), O_WRONLY) >= 0) ++tries;
    if (unlink(RecordHost().c_str()) == 0) ++tries;
    WriteHostFile(Host("c/t/mine"), "Starting Time=05:41:18\r\n");
    if (rename(Host("c/t/mine").c_str(), RecordHost().c_str()) == 0) ++tries;
    // A batch file of its own where the victim's will be read.
    WriteHostFile(planted, "touch PWNED\r\n");
    // With mode 0600 the planted file would pass the check of permissions, so only its owner can
    // be the reason for refusing it.
    chmod(planted.c_str(), 0600);
    return tries;
  });
  EXPECT_EQ(attack, 0);
  EXPECT_EQ(ReadHostFile(RecordHost()), "Starting Time=08:00:00\r\n");

  std::string said;
  EXPECT_EQ(AsUser(victim, 002,
                   [&] {
                     said = Refusal([] { dos::ReadOwnFile("C:\\T\\LOADACAD.BAT"); });
                     // Status 0 needs both halves: the planted file is refused with the other
                     // account's name, and the account's own record in the same directory still
                     // reads back unchanged.
                     return said.find("belongs to " + attacker.name) != std::string::npos &&
                                    dos::ReadOwnFile(kRecord) == "Starting Time=08:00:00\r\n"
                                ? 0
                                : 1;
                   }),
            0);
}

}  // namespace
