#include "util/dos/safe_replace.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "temp_drive.h"
#include "tests/support/failure_code.h"
#include "tests/support/temp_site.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

namespace {

struct stat StatOf(const std::string& host) {
  struct stat st {};
  EXPECT_EQ(stat(host.c_str(), &st), 0) << host;
  return st;
}

// Two groups the process may give files: any for root, else its own beyond the first.
std::optional<std::pair<gid_t, gid_t>> TwoGroups() {
  if (geteuid() == 0) return std::make_pair(gid_t{4242}, gid_t{4343});
  gid_t groups[64];
  int count = getgroups(64, groups);
  if (count < 2) return std::nullopt;
  return std::make_pair(groups[0], groups[1]);
}

class SafeReplaceTest : public TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    oldMask_ = umask(022);
  }
  void TearDown() override {
    umask(oldMask_);
    TempDrive::TearDown();
  }
  mode_t oldMask_ = 0;
};

struct ReplaceCase {
  const char* name;
  bool existing;     // the target stands, mode 0640, in the second group
  const char* temp;  // DOS name of the temporary file, or none
  bool staleTemp;    // a file is left at the temporary name
};

TEST_F(SafeReplaceTest, WritesTheWholeFileWithTheRightModeAndGroupAndNoTemporaryLeft) {
  const ReplaceCase cases[] = {
      {"new file, unique temporary", false, nullptr, false},
      {"new file, named temporary", false, "C:\\JOBS\\A1\\TARVELIN.$$$", false},
      {"replaced file, unique temporary", true, nullptr, false},
      {"replaced file, named temporary", true, "C:\\JOBS\\A1\\TARVELIN.$$$", false},
      {"replaced file, stale named temporary", true, "C:\\JOBS\\A1\\TARVELIN.$$$", true},
  };
  std::optional<std::pair<gid_t, gid_t>> groups = TwoGroups();
  std::string dir = Host("c/Jobs/A1"), target = dir + "/TARVELIN.JOB";
  if (groups) {
    ASSERT_EQ(chown(dir.c_str(), static_cast<uid_t>(-1), groups->first), 0);
  }
  std::set<std::string> before = HostDirectoryNames(dir);
  std::string big(300000, 'x');
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(target.c_str());
    if (c.existing) {
      WriteHostFile(target, "old contents");
      ASSERT_EQ(chmod(target.c_str(), 0640), 0);
      if (groups) {
        ASSERT_EQ(chown(target.c_str(), static_cast<uid_t>(-1), groups->second), 0);
      }
    }
    if (c.staleTemp) WriteHostFile(dir + "/TARVELIN.$$$", "stale and longer than the new");
    dos::SafeReplace("C:\\JOBS\\A1\\TARVELIN.JOB", big, c.temp ? c.temp : "");
    EXPECT_EQ(ReadHostFile(target), big);
    struct stat st = StatOf(target);
    EXPECT_EQ(st.st_mode & 07777, c.existing ? 0640u : 0644u);
    if (groups) {
      EXPECT_EQ(st.st_gid, c.existing ? groups->second : groups->first);
    }
    std::set<std::string> after = before;
    after.insert("TARVELIN.JOB");
    EXPECT_EQ(HostDirectoryNames(dir), after);
  }
}

// As a file server's inherited permissions: the directory decides, not the umask.
TEST_F(SafeReplaceTest, ANewFileTakesItsDirectorysReadAndWriteBits) {
  struct Case {
    mode_t directory, umask;
    unsigned allowed;
    mode_t file;
  };
  const Case cases[] = {
      {02770, 022, 0666, 0660}, {02775, 077, 0666, 0664}, {0700, 0, 0666, 0600},
      {0777, 022, 0666, 0666},  {02775, 022, 0660, 0660}, {0751, 0, 0666, 0640},
  };
  std::string dir = Host("c/Jobs");
  for (const Case& c : cases) {
    std::filesystem::remove(dir + "/NEW.TXT");
    std::filesystem::remove(dir + "/OPENED.TXT");
    ASSERT_EQ(chmod(dir.c_str(), c.directory), 0);
    mode_t old = umask(c.umask);
    dos::SafeReplace("C:\\JOBS\\NEW.TXT", "abc", {}, c.allowed);
    dos::OpenShared("C:\\JOBS\\OPENED.TXT", dos::Access::Write, dos::Sharing::DenyNone,
                    dos::Disposition::OpenOrCreate, dos::LastLink::Refuse, c.allowed);
    umask(old);
    EXPECT_EQ(StatOf(dir + "/NEW.TXT").st_mode & 07777, c.file) << std::oct << c.directory;
    EXPECT_EQ(StatOf(dir + "/OPENED.TXT").st_mode & 07777, c.file) << std::oct << c.directory;
  }
  // A file that stands keeps its mode, less the bits not allowed (the user file's others).
  ASSERT_EQ(chmod((dir + "/NEW.TXT").c_str(), 0666), 0);
  dos::SafeReplace("C:\\JOBS\\NEW.TXT", "def", {}, 0660);
  EXPECT_EQ(StatOf(dir + "/NEW.TXT").st_mode & 07777, 0660u);
}

// A temporary file as a replacement under way holds it; -1 when it cannot be held.
int HeldAsUnderWay(const std::string& host) {
  int fd = open(host.c_str(), O_RDWR);
  if (fd >= 0 && !dos::TryDenyAll(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Temporary files that killed replacements left go with the next replacement of the same file;
// one that an open still holds (another workstation's replacement under way) stays, and so do
// names of other kinds.
TEST_F(SafeReplaceTest, LeftoverTemporariesGoUnlessAnOpenHoldsThem) {
  std::string dir = Host("c/Jobs/A1");
  WriteHostFile(dir + "/TARVELIN.JOB", "old");
  for (const char* name :
       {"TARVELIN.JOB.1a2b3c", "TARVELIN.JOB.ffffff", "TARVELIN.JOB.000000", "TARVELIN.JOB.12345",
        "TARVELIN.JOB.abcdefg", "TARVELIN.JOB.NOTES", "TARVELIN.BAK.1a2b3c", "OTHER.1a2b3c"}) {
    WriteHostFile(dir + "/" + name, "half");
  }
  ASSERT_EQ(symlink(Host("c/autoexec.bat").c_str(), (dir + "/TARVELIN.JOB.0a0a0a").c_str()), 0);
  std::set<std::string> before = HostDirectoryNames(dir);
  int underWay = HeldAsUnderWay(dir + "/TARVELIN.JOB.000000");
  ASSERT_GE(underWay, 0);
  dos::SafeReplace("C:\\JOBS\\A1\\TARVELIN.JOB", "new");
  std::set<std::string> after = before;
  for (const char* gone : {"TARVELIN.JOB.1a2b3c", "TARVELIN.JOB.ffffff", "TARVELIN.JOB.0a0a0a"}) {
    after.erase(gone);
  }
  EXPECT_EQ(HostDirectoryNames(dir), after);
  EXPECT_EQ(ReadHostFile(dir + "/TARVELIN.JOB"), "new");
  EXPECT_EQ(ReadHostFile(Host("c/autoexec.bat")).size(), 77u);
  close(underWay);
}

TEST_F(SafeReplaceTest, ANamedTemporaryThatAnOpenHoldsRefusesTheReplacement) {
  std::string dir = Host("c/Jobs/A1");
  WriteHostFile(dir + "/USERID.TMP", "another workstation's, half-written");
  {
    int underWay = HeldAsUnderWay(dir + "/USERID.TMP");
    ASSERT_GE(underWay, 0);
    EXPECT_EQ(FailureCode([] {
                dos::SafeReplace("C:\\JOBS\\A1\\TARVELIN.UID", "new", "C:\\JOBS\\A1\\USERID.TMP");
              }),
              kErrPermissionDenied);
    EXPECT_EQ(ReadHostFile(dir + "/USERID.TMP"), "another workstation's, half-written");
    EXPECT_FALSE(HostFileExists(dir + "/TARVELIN.UID"));
    close(underWay);
  }
  dos::SafeReplace("C:\\JOBS\\A1\\TARVELIN.UID", "new", "C:\\JOBS\\A1\\USERID.TMP");
  EXPECT_EQ(ReadHostFile(dir + "/TARVELIN.UID"), "new");
  EXPECT_FALSE(HostFileExists(dir + "/USERID.TMP"));
}

// While the new contents are written, the temporary file is held: another replacement of the
// same file, in another process, leaves it alone.
TEST_F(SafeReplaceTest, ATemporaryIsHeldWhileItIsWritten) {
  std::string dir = Host("c/Jobs/A1");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  int writer = StartChild([&] {
    // The temporary file as a replacement holds it, between its creation and its rename.
    WriteHostFile(dir + "/TARVELIN.JOB.abcabc", "half");
    if (HeldAsUnderWay(dir + "/TARVELIN.JOB.abcabc") < 0) return 1;
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) return 2;
    return 0;
  });
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  dos::SafeReplace("C:\\JOBS\\A1\\TARVELIN.JOB", "new");
  EXPECT_TRUE(HostFileExists(dir + "/TARVELIN.JOB.abcabc"));
  ASSERT_EQ(write(go[1], &byte, 1), 1);
  EXPECT_EQ(WaitChild(writer), 0);
  // Its writer gone (killed, say), the next replacement removes it.
  dos::SafeReplace("C:\\JOBS\\A1\\TARVELIN.JOB", "newer");
  EXPECT_FALSE(HostFileExists(dir + "/TARVELIN.JOB.abcabc"));
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

TEST_F(SafeReplaceTest, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
  WriteHostFile(Host("c/outside"), "untouched");
  ASSERT_EQ(symlink(Host("c/outside").c_str(), Host("c/STATE.$$$").c_str()), 0);
  dos::SafeReplace("C:\\STATE.DAT", "new", "C:\\STATE.$$$");
  EXPECT_EQ(ReadHostFile(Host("c/outside")), "untouched");
  EXPECT_EQ(ReadHostFile(Host("c/STATE.DAT")), "new");
}

TEST_F(SafeReplaceTest, AFailureLeavesTheOldFileWholeAndNoTemporary) {
  std::string dir = Host("c/Jobs/A1"), target = dir + "/TARVELIN.JOB";
  WriteHostFile(target, "old contents");
  std::set<std::string> before = HostDirectoryNames(dir);
  // A file-size limit below the new contents: the write fails half-way, as on a full disk.
  int code = InChild([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    return FailureCode(
        [] { dos::SafeReplace("C:\\JOBS\\A1\\TARVELIN.JOB", std::string(100000, 'y')); });
  });
  EXPECT_EQ(code, kErrDiskFull);
  EXPECT_EQ(ReadHostFile(target), "old contents");
  EXPECT_EQ(HostDirectoryNames(dir), before);
  EXPECT_EQ(FailureCode([] { dos::SafeReplace("C:\\NOSUCH\\X.TXT", "abc"); }), kErrPathNotFound);
}

TEST_F(SafeReplaceTest, SharedFilesAreCreatedInTheDirectorysGroup) {
  std::optional<std::pair<gid_t, gid_t>> groups = TwoGroups();
  if (!groups) GTEST_SKIP() << "needs two groups to give";
  std::string dir = Host("c/Jobs");
  ASSERT_EQ(chown(dir.c_str(), static_cast<uid_t>(-1), groups->second), 0);
  dos::OpenShared("C:\\JOBS\\A.LOG", dos::Access::Write, dos::Sharing::DenyNone,
                  dos::Disposition::CreateOrTruncate);
  struct stat st = StatOf(dir + "/A.LOG");
  EXPECT_EQ(st.st_gid, groups->second);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  // One that already stands keeps its group.
  WriteHostFile(dir + "/B.LOG", "b");
  ASSERT_EQ(chown((dir + "/B.LOG").c_str(), static_cast<uid_t>(-1), groups->first), 0);
  dos::OpenShared("C:\\JOBS\\B.LOG", dos::Access::ReadWrite, dos::Sharing::DenyNone,
                  dos::Disposition::OpenOrCreate);
  EXPECT_EQ(StatOf(dir + "/B.LOG").st_gid, groups->first);
}

// Runs body as user uid with the groups given (the first the primary one), umask 022.
int AsUser(uid_t uid, std::vector<gid_t> groups, const std::function<int()>& body) {
  return InChild([&] {
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(groups[0]) != 0 ||
        setuid(uid) != 0) {
      return 90;
    }
    umask(022);
    return body();
  });
}

struct SharedDirectoryCase {
  const char* name;
  mode_t directoryMode;
  gid_t firstUsersPrimaryGroup;  // the second user's only group is the directory's, 4242
};

// Two accounts in one group take turns at creating, rewriting and opening the same files.
TEST_F(SafeReplaceTest, WhatOneUserWroteTheOtherCanStillOpenAndRewrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch between two user ids";
  const SharedDirectoryCase cases[] = {
      {"setgid directory", 02770, 4242},
      {"plain directory, the first user's primary group another", 0770, 4343},
  };
  ASSERT_EQ(chmod(base_.c_str(), 0755), 0);
  for (const SharedDirectoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = Host("c/Shared");
    std::filesystem::remove_all(dir);
    MakeDir("c/Shared");
    ASSERT_EQ(chown(dir.c_str(), 0, 4242), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.directoryMode), 0);
    auto rewrite = [](const char* text) {
      return [text] {
        std::string before = dos::OpenShared("C:\\SHARED\\TARVELIN.JOB", dos::Access::ReadWrite,
                                             dos::Sharing::DenyNone)
                                 .ReadAll();
        dos::SafeReplace("C:\\SHARED\\TARVELIN.JOB", before + text);
        dos::OpenShared("C:\\SHARED\\123.LOG", dos::Access::ReadWrite, dos::Sharing::DenyNone,
                        dos::Disposition::OpenOrCreate)
            .WriteAt(0, text);
        return 0;
      };
    };
    EXPECT_EQ(AsUser(4001, {c.firstUsersPrimaryGroup, 4242},
                     [] {
                       dos::SafeReplace("C:\\SHARED\\TARVELIN.JOB", "a");
                       return 0;
                     }),
              0);
    EXPECT_EQ(AsUser(4002, {4242}, rewrite("b")), 0);
    EXPECT_EQ(AsUser(4001, {c.firstUsersPrimaryGroup, 4242}, rewrite("c")), 0);
    EXPECT_EQ(AsUser(4002, {4242}, rewrite("d")), 0);
    EXPECT_EQ(ReadHostFile(dir + "/TARVELIN.JOB"), "abcd");
    for (const char* name : {"/TARVELIN.JOB", "/123.LOG"}) {
      struct stat st = StatOf(dir + name);
      EXPECT_EQ(st.st_gid, 4242u) << name;
      EXPECT_EQ(st.st_mode & 0777, 0660u) << name;
    }
  }
}

}  // namespace
