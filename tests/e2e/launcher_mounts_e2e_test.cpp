// The launcher refuses shared directories, and the chosen job's directory, on mounts whose locks
// stay on this workstation (the mount table is a fixture naming the directories' devices).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "files/job_file.h"
#include "launcher_site.h"
#include "tests/support/sshfs_mounts.h"

namespace {

std::string DeviceOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
}

std::string MountLine(const std::string& device, const std::string& options) {
  return "61 1 " + device + " / /mnt/share rw - cifs //server/cad " + options + "\n";
}

// A directory in memory, on another device than the temporary site.
struct MemoryDir {
  MemoryDir() {
    char pattern[] = "/dev/shm/tarvelin-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path = pattern;
  }
  ~MemoryDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

class LauncherMounts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  }
  std::unique_ptr<TmuxSession> Start(const std::string& table) const {
    WriteHostFile(site.Host("mountinfo"), table);
    TmuxSession::Options options;
    options.environment.push_back("TARVELIN_MOUNTINFO=" + site.Host("mountinfo"));
    return site.Start(options);
  }
  LauncherSite site{TARVELIN_PROGRAM};
};

TEST_F(LauncherMounts, SharedDirectoriesOnAMountWithClientLocksEndTheLauncher) {
  site.Jobs(1);
  auto session = Start(MountLine(DeviceOf(site.Host("c/logs")), "rw,vers=3.1.1,nobrl"));
  // The message runs on over the screen's width.
  EXPECT_TRUE(
      session->WaitForText("Cannot share c:\\logs\\: it lies on the cifs mount /mnt/share"));
  EXPECT_EQ(session->WaitForExit(), 1);
}

// A job directory that the site links to a file system of its own (in memory, so on another
// device than the site).
TEST_F(LauncherMounts, AJobDirectoryOnSuchAMountIsRefusedWhenChosen) {
  MemoryDir job;
  if (job.path.empty() || DeviceOf(job.path) == DeviceOf(site.Host("c"))) {
    GTEST_SKIP() << "no directory on a second device";
  }
  std::filesystem::create_directory_symlink(job.path, site.Host("d/remote"));
  WriteHostFile(site.JobFile(), FormJobRecord({"Remote job", "7", "1", "d:\\remote"}));
  auto session = Start(MountLine(DeviceOf(job.path), "rw,nobrl"));
  ASSERT_TRUE(session->WaitForText("Remote job"));
  session->SendKeys({"Enter"});
  EXPECT_TRUE(session->WaitForText("Cannot share d:\\remote: it lies on the cifs mount"));
  // A refusal, as at start: no success.
  EXPECT_EQ(session->WaitForExit(), 1);
}

// A job directory that two workstations mount through sshfs, whose locks stay on each: refused
// when chosen, with the mount and its type named, unless the site vouches for its drive.
TEST_F(LauncherMounts, AJobDirectoryOnSshfsIsRefusedUnlessTheSiteVouchesForItsDrive) {
  std::filesystem::create_directory(site.Host("served"));
  SshfsMounts mounts(site.Host("served"));
  if (!mounts.Unavailable().empty()) GTEST_SKIP() << mounts.Unavailable();
  std::filesystem::create_directory_symlink(mounts.First(), site.Host("d/remote"));
  WriteHostFile(site.JobFile(), FormJobRecord({"Remote job", "7", "1", "d:\\remote"}));
  {
    auto session = site.Start();
    ASSERT_TRUE(session->WaitForText("Remote job"));
    session->SendKeys({"Enter"});
    EXPECT_TRUE(session->WaitForText("Cannot share d:\\remote: it lies on the fuse.sshfs mount"));
    EXPECT_EQ(session->WaitForExit(), 1);
  }
  site.Config({"temp=c:\\temp", "acadexe=c:\\acad", "security=off", "log=c:\\logs", "job=c:\\jobs",
               "trustdrive=d"});
  auto session = site.Start();
  ASSERT_TRUE(session->WaitForText("Remote job"));
  session->SendKeys({"Enter"});
  EXPECT_TRUE(session->WaitForText("File selection"));
}

}  // namespace
