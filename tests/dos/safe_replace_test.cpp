#include "util/dos/safe_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "temp_drive.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

namespace {

std::string Contents(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> Names(const std::string& hostDir) {
  std::set<std::string> names;
  DIR* dir = opendir(hostDir.c_str());
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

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
  std::set<std::string> before = Names(dir);
  std::string big(300000, 'x');
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(target.c_str());
    if (c.existing) {
      std::ofstream(target) << "old contents";
      ASSERT_EQ(chmod(target.c_str(), 0640), 0);
      if (groups) {
        ASSERT_EQ(chown(target.c_str(), static_cast<uid_t>(-1), groups->second), 0);
      }
    }
    if (c.staleTemp) std::ofstream(dir + "/TARVELIN.$$$") << "stale and longer than the new";
    dos::SafeReplace("C:\\JOBS\\A1\\TARVELIN.JOB", big, c.temp ? c.temp : "");
    EXPECT_EQ(Contents(target), big);
    struct stat st = StatOf(target);
    EXPECT_EQ(st.st_mode & 07777, c.existing ? 0640u : 0644u);
    if (groups) {
      EXPECT_EQ(st.st_gid, c.existing ? groups->second : groups->first);
    }
    std::set<std::string> after = before;
    after.insert("TARVELIN.JOB");
    EXPECT_EQ(Names(dir), after);
  }
}

TEST_F(SafeReplaceTest, ANewFileFollowsTheUmask) {
  umask(002);
  dos::SafeReplace("C:\\NEW.TXT", "abc");
  EXPECT_EQ(StatOf(Host("c/NEW.TXT")).st_mode & 07777, 0664u);
}

TEST_F(SafeReplaceTest, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
  std::ofstream(Host("c/outside")) << "untouched";
  ASSERT_EQ(symlink(Host("c/outside").c_str(), Host("c/STATE.$$$").c_str()), 0);
  dos::SafeReplace("C:\\STATE.DAT", "new", "C:\\STATE.$$$");
  EXPECT_EQ(Contents(Host("c/outside")), "untouched");
  EXPECT_EQ(Contents(Host("c/STATE.DAT")), "new");
}

TEST_F(SafeReplaceTest, AFailureLeavesTheOldFileWholeAndNoTemporary) {
  std::string dir = Host("c/Jobs/A1"), target = dir + "/TARVELIN.JOB";
  std::ofstream(target) << "old contents";
  std::set<std::string> before = Names(dir);
  // A file-size limit below the new contents: the write fails half-way, as on a full disk.
  int code = InChild([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      dos::SafeReplace("C:\\JOBS\\A1\\TARVELIN.JOB", std::string(100000, 'y'));
    } catch (const RunError& error) {
      return error.code;
    }
    return 0;
  });
  EXPECT_EQ(code, kErrDiskFull);
  EXPECT_EQ(Contents(target), "old contents");
  EXPECT_EQ(Names(dir), before);
  try {
    dos::SafeReplace("C:\\NOSUCH\\X.TXT", "abc");
    ADD_FAILURE() << "no failure";
  } catch (const RunError& error) {
    EXPECT_EQ(error.code, kErrPathNotFound);
  }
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
  std::ofstream(dir + "/B.LOG") << "b";
  ASSERT_EQ(chown((dir + "/B.LOG").c_str(), static_cast<uid_t>(-1), groups->first), 0);
  dos::OpenShared("C:\\JOBS\\B.LOG", dos::Access::ReadWrite, dos::Sharing::DenyNone,
                  dos::Disposition::OpenOrCreate);
  EXPECT_EQ(StatOf(dir + "/B.LOG").st_gid, groups->first);
}

}  // namespace
