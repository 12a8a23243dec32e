// The log directory of two workstations that mount one server directory through sshfs, whose
// locks stay on each mount: the logger refuses it, so no booking is lost to a lock that the other
// workstation never saw, unless the site vouches for the drive.
#include <gtest/gtest.h>

#include <filesystem>

#include "korvash_site.h"
#include "tests/support/sshfs_mounts.h"

namespace {

TEST(KorvashSshfs, ALogDirectoryOnSshfsIsRefusedUnlessTheSiteVouchesForIt) {
  KorvashSite site;
  SshfsMounts mounts(site.Host("f"));
  if (!mounts.Unavailable().empty()) GTEST_SKIP() << mounts.Unavailable();
  std::string drives = "C=" + site.Host("c") + ";F=" + mounts.First();
  std::string otherDrives = "C=" + site.Host("c") + ";F=" + mounts.Second();

  // The variable that once named another mount table changes nothing: the check stays on.
  std::vector<std::string> namingEmptyTable = RunEnvironment(drives);
  namingEmptyTable.push_back("TARVELIN_MOUNTINFO=/dev/null");
  std::vector<std::string> command =
      FakedClockCommand(site.Host("c/tarvelin/korvash"), {"/stop"}, kClock);
  for (const std::vector<std::string>& env :
       {RunEnvironment(drives), RunEnvironment(otherDrives), namingEmptyTable}) {
    site.Session("09:15:00");
    RunResult refused = RunProcess(command, env);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("Cannot share f:\\logs\\: it lies on the fuse.sshfs mount "),
              std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("trustdrive=f"), std::string::npos) << refused.output;
    EXPECT_FALSE(std::filesystem::exists(site.JobLog()));
    EXPECT_TRUE(std::filesystem::exists(site.SessionFile()));
  }

  site.Config("temp=c:\\temp\r\nlog=f:\\logs\r\ntrustdrive=f\r\n");
  RunResult booked = site.RunWithDrives({"/stop"}, drives);
  EXPECT_EQ(booked.status, 0) << booked.output;
  EXPECT_TRUE(std::filesystem::exists(site.JobLog()));
}

}  // namespace
