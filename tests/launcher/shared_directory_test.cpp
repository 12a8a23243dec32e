// A job directory and a log directory shared by two Linux accounts, set up as a site should
// (a common group, the setgid bit, umask 002): what one user rewrote the other can still load,
// change and book into.
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/job_file.h"
#include "files/session_record.h"
#include "tests/launcher/job_site.h"
#include "tests/support/site_builder.h"
#include "tests/support/stale_clock_state.h"
#include "util/dos/dos_state.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr gid_t kSharedGroup = 47110;
struct Account {
  uid_t uid;
  gid_t gid;
};
constexpr Account kFirst = {47111, 47111};
constexpr Account kSecond = {47112, 47112};
constexpr const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

class SharedDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "switching between two user ids needs root";
    if (!fs::exists(kFakeTime)) GTEST_SKIP() << "libfaketime is not installed";
    fs::permissions(site_.Root(), fs::perms(0755));
    site_.Directories({"c/tarvelin", "c/jobs", "c/logs", "c/temp"});
    for (const char* dir : {"c/jobs", "c/logs", "c/temp"}) {
      ASSERT_EQ(chown(Host(dir).c_str(), 0, kSharedGroup), 0);
      ASSERT_EQ(chmod(Host(dir).c_str(), 02775), 0);
    }
    // A temporary directory that both may write holds their own files only when it is sticky.
    ASSERT_EQ(chmod(Host("c/temp").c_str(), 03775), 0);
    site_.Install(KORVASH_PROGRAM, "c/tarvelin", "korvash");
    site_.Config("c/tarvelin", "temp=c:\\temp\r\nlog=c:\\logs\r\n");
  }

  std::string Host(std::string_view relative) const { return site_.Host(relative); }
  std::string Drives() const { return site_.Drives("C"); }

  // Runs body as the account, with the site's umask, on this site's drive.
  int As(Account account, const std::function<int()>& body) const {
    std::string drives = Drives();
    return InChild([&] {
      if (setgroups(1, &kSharedGroup) != 0 || setgid(account.gid) != 0 ||
          setuid(account.uid) != 0) {
        return 98;
      }
      umask(002);
      setenv("TARVELIN_DRIVES", drives.c_str(), 1);
      unsetenv("TARVELIN_DOS_STATE");
      dos::ReloadState();
      return body();
    });
  }

  // A session of job 123 from 09:15:00, booked by korvash /stop at 11:40:30 as the account.
  int Book(Account account) const {
    SessionStart start{"Someone", "Job 123", "123", "1", "HOUSE", ".dwg"};
    std::string record = Host("c/temp/TARVELIN.TMP");
    std::remove(record.c_str());
    WriteHostFile(record, FormSessionRecord(start, "09:15:00"));
    if (chown(record.c_str(), account.uid, account.gid) != 0) return -1;
    if (chmod(record.c_str(), 0600) != 0) return -1;
    std::string program = Host("c/tarvelin/korvash");
    std::vector<std::string> argv = {
        "setpriv", "--reuid=" + std::to_string(account.uid),
        "--regid=" + std::to_string(account.gid), "--groups=" + std::to_string(kSharedGroup), "--",
        "sh", "-c",
        // The faked clock goes to korvash alone: preloaded
        // into setpriv, it would keep its state as root.
        std::string(kClearStaleClockState) +
            "umask 002; LD_PRELOAD=\"$1\" exec \"$0\" /stop >/dev/null",
        program, kFakeTime};
    std::vector<std::string> env = {
        "TARVELIN_DRIVES=" + Drives(), "TZ=UTC",
        "PATH=/usr/bin:/bin",          "FAKETIME=2026-03-04 11:40:30",
        "DONT_FAKE_MONOTONIC=1",       "ASAN_OPTIONS=verify_asan_link_order=0"};
    std::vector<char*> args, envp;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "setpriv", nullptr, nullptr, args.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  SiteBuilder site_;
};

TEST_F(SharedDirectoryTest, SecondUserWorksOnWhatTheFirstRewrote) {
  const std::string jobDir = "C:\\JOBS\\";
  ASSERT_EQ(As(kFirst,
               [&] {
                 for (int n = 1; n <= 3; ++n) AppendJobRecord(jobDir, TestJobRecord(n));
                 return RemoveJobRecord(jobDir, 2, TestJobLine(2)) ? 0 : 1;
               }),
            0);
  ASSERT_EQ(Book(kFirst), 0);
  ASSERT_TRUE(HostFileExists(Host("c/logs/123.LOG")));

  ASSERT_EQ(As(kSecond,
               [&] {
                 std::vector<std::string> list;
                 int16_t count = 0;
                 LoadJobList(jobDir, list, count);
                 if (count != 2 || list[2] != TestJobLine(3)) return 1;
                 AppendJobRecord(jobDir, TestJobRecord(4));
                 if (!RewriteJobRecord(jobDir, 1, TestJobRecord(1), TestJobRecord(5))) return 2;
                 return RemoveJobRecord(jobDir, 2, TestJobLine(3)) ? 0 : 3;
               }),
            0);
  EXPECT_EQ(Book(kSecond), 0);

  // And the first user again, on the files that the second one rewrote.
  EXPECT_EQ(As(kFirst, [&] { return RemoveJobRecord(jobDir, 1, TestJobLine(5)) ? 0 : 1; }), 0);
  EXPECT_EQ(ReadHostFile(Host("c/jobs/tarvelin.job")), TestJobRecord(4));
  EXPECT_EQ(ReadHostFile(Host("c/jobs/tarvelin.bak")), TestJobRecord(5) + TestJobRecord(4));
  std::string log = ReadHostFile(Host("c/logs/123.LOG"));
  EXPECT_NE(log.find("00004:51:00"), std::string::npos) << log;
  for (const char* file : {"c/jobs/tarvelin.job", "c/jobs/tarvelin.bak", "c/logs/123.LOG"}) {
    struct stat st;
    ASSERT_EQ(stat(Host(file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_gid, kSharedGroup) << file;
    EXPECT_EQ(st.st_mode & 0777, 0664u) << file;
  }
}

}  // namespace
