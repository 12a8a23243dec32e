// The launcher refuses shared directories, and the chosen job's directory, on mounts whose locks
// stay on this workstation: drive D lies on one of two sshfs mounts of one server directory, as
// two workstations mount it. No setting of the environment switches the check off.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "files/job_file.h"
#include "launcher_site.h"
#include "tests/support/sshfs_mounts.h"

namespace {

class LauncherMounts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    std::filesystem::create_directories(site.Host("served/remote"));
    std::filesystem::create_directories(site.Host("served/logs"));
    mounts = std::make_unique<SshfsMounts>(site.Host("served"));
    if (!mounts->Unavailable().empty()) GTEST_SKIP() << mounts->Unavailable();
    // Drive D is the mount itself: its root may be a link.
    std::filesystem::remove_all(site.Host("d"));
    std::filesystem::create_directory_symlink(mounts->First(), site.Host("d"));
    WriteHostFile(site.JobFile(), FormJobRecord({"Remote job", "7", "1", "d:\\remote"}));
  }
  // Runs with the variable that named another mount table, which the programs no longer read.
  std::unique_ptr<TmuxSession> Start(bool emptyTableNamed) const {
    TmuxSession::Options options;
    if (emptyTableNamed) options.environment.push_back("TARVELIN_MOUNTINFO=/dev/null");
    return site.Start(options);
  }
  LauncherSite site{TARVELIN_PROGRAM};
  std::unique_ptr<SshfsMounts> mounts;
};

TEST_F(LauncherMounts, SharedDirectoriesOnAMountWithClientLocksEndTheLauncher) {
  site.Config(
      {"temp=c:\\temp", "acadexe=c:\\acad", "security=off", "log=d:\\logs", "job=c:\\jobs"});
  for (bool emptyTableNamed : {false, true}) {
    auto session = Start(emptyTableNamed);
    // The message runs on over the screen's width.
    EXPECT_TRUE(session->WaitForText("Cannot share d:\\logs\\: it lies on the fuse.sshfs mount"))
        << emptyTableNamed;
    EXPECT_EQ(session->WaitForExit(), 1) << emptyTableNamed;
  }
}

// Refused when chosen, with the mount and its type named, unless the site vouches for its
// drive.
TEST_F(LauncherMounts, AJobDirectoryOnSshfsIsRefusedUnlessTheSiteVouchesForItsDrive) {
  for (bool emptyTableNamed : {false, true}) {
    auto session = Start(emptyTableNamed);
    ASSERT_TRUE(session->WaitForText("Remote job"));
    session->SendKeys({"Enter"});
    EXPECT_TRUE(session->WaitForText("Cannot share d:\\remote: it lies on the fuse.sshfs mount"))
        << emptyTableNamed;
    // A refusal, as at start: no success.
    EXPECT_EQ(session->WaitForExit(), 1) << emptyTableNamed;
  }
  site.Config({"temp=c:\\temp", "acadexe=c:\\acad", "security=off", "log=c:\\logs", "job=c:\\jobs",
               "trustdrive=d"});
  auto session = Start(false);
  ASSERT_TRUE(session->WaitForText("Remote job"));
  session->SendKeys({"Enter"});
  EXPECT_TRUE(session->WaitForText("File selection"));
}

}  // namespace
