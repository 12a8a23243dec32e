// The logger refuses a log or temporary directory on a mount whose locks stay on the client,
// before it opens any shared file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "korvash_site.h"

namespace {

// The test describes the log directory's real device as a cifs mount in a table of its own, so no
// share is needed. One session serves both runs: the refused run must leave its record for the
// second to book.
std::string DeviceOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  // Mountinfo gives the device in its third field as decimal major:minor, such as 8:1.
  return std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
}

TEST(KorvashMounts, ClientSideLocksAreRefusedServerSideOnesPass) {
  KorvashSite site;
  site.Session("09:15:00");
  std::string device = DeviceOf(site.Host("f/logs"));
  std::string table = site.Host("mountinfo");
  std::vector<std::string> env = RunEnvironment(site.Drives());
  env.push_back("TARVELIN_MOUNTINFO=" + table);
  std::vector<std::string> command =
      FakedClockCommand(site.Host("c/tarvelin/korvash"), {"/stop"}, kClock);

  // With nobrl the cifs client sends no byte-range locks to the server, so other workstations
  // would not see them.
  WriteHostFile(table,
                "61 1 " + device + " / /mnt/share rw - cifs //srv/cad rw,vers=3.1.1,nobrl\n");
  RunResult refused = RunProcess(command, env);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("Cannot share f:\\logs\\: it lies on the cifs mount /mnt/share "
                                "with the option nobrl"),
            std::string::npos)
      << refused.output;
  EXPECT_FALSE(std::filesystem::exists(site.JobLog()));
  EXPECT_TRUE(std::filesystem::exists(site.SessionFile()));

  // Only the option differs from the refused run, so the booking shows that cifs alone is no
  // reason to refuse.
  WriteHostFile(table, "61 1 " + device + " / /mnt/share rw - cifs //srv/cad rw,vers=3.1.1\n");
  RunResult booked = RunProcess(command, env);
  EXPECT_EQ(booked.status, 0) << booked.output;
  EXPECT_TRUE(std::filesystem::exists(site.JobLog()));
  EXPECT_FALSE(std::filesystem::exists(site.SessionFile()));
}

}  // namespace
