// Two Linux accounts share a temporary directory, as a site with umask 002 and one temp for all
// does: the other account can neither change a user's session record nor have one of its own
// booked as that user, and a directory that lets it replace records is refused.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "korvash_site.h"
#include "tests/support/test_users.h"

namespace {

class KorvashUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = TestUsers::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    group_ = users_.AddGroup();
    victim_ = users_.Add(group_);
    attacker_ = users_.Add(group_);
    for (const char* dir : {"", "c", "c/tarvelin", "f"}) {
      ASSERT_EQ(chmod(site_.Host(dir).c_str(), 0755), 0) << dir;
    }
    ASSERT_EQ(chmod(site_.Host("f/logs").c_str(), 0777), 0);
    ASSERT_EQ(chown(site_.Host("c/temp").c_str(), 0, getgrnam(group_.c_str())->gr_gid), 0);
    std::string korvash = site_.Host("c/tarvelin/korvash");
    if (!CanRun(victim_, korvash)) GTEST_SKIP() << victim_.name << " cannot reach " << korvash;
  }

  // korvash /stop as the account, in its groups, at the site's clock.
  RunResult StopAs(const TestUser& user) const {
    std::vector<std::string> command = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user.uid),
                                        "--regid=" + std::to_string(user.gid), "--init-groups",
                                        "--"};
    std::vector<std::string> korvash =
        FakedClockCommand(site_.Host("c/tarvelin/korvash"), {"/stop"}, kClock);
    command.insert(command.end(), korvash.begin(), korvash.end());
    return RunProcess(command, RunEnvironment(site_.Drives()));
  }
  // The victim's record from 09:15:00, as the launcher leaves it.
  void VictimsRecord() const {
    site_.Session("09:15:00");
    ASSERT_EQ(chown(site_.SessionFile().c_str(), victim_.uid, victim_.gid), 0);
    ASSERT_EQ(chmod(site_.SessionFile().c_str(), 0600), 0);
  }

  KorvashSite site_;
  TestUsers users_;
  std::string group_;
  TestUser victim_, attacker_;
};

TEST_F(KorvashUsers, ATemporaryDirectoryOthersMayWriteMustBeSticky) {
  ASSERT_EQ(chmod(site_.Host("c/temp").c_str(), 0775), 0);
  VictimsRecord();
  RunResult run = StopAs(victim_);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("Could not Log-out"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("not sticky"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(site_.JobLog()));
  EXPECT_TRUE(std::filesystem::exists(site_.SessionFile()));
}

TEST_F(KorvashUsers, AnotherAccountCannotChangeTheRecordNorHaveItsOwnBooked) {
  ASSERT_EQ(chmod(site_.Host("c/temp").c_str(), 01775), 0);
  std::string record = site_.SessionFile();
  std::string own = site_.Host("c/temp/mine");
  std::string forged = SessionBytes("05:41:18");

  // Its own record in the victim's place, while the victim has none: refused, nothing booked.
  ASSERT_EQ(AsUser(attacker_, 002,
                   [&] {
                     WriteHostFile(record, forged);
                     return 0;
                   }),
            0);
  RunResult refused = StopAs(victim_);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("belongs to " + attacker_.name), std::string::npos)
      << refused.output;
  EXPECT_FALSE(std::filesystem::exists(site_.JobLog()));
  ASSERT_EQ(std::remove(record.c_str()), 0);

  // The victim's own record: not to be written, deleted or replaced by the other account.
  VictimsRecord();
  int changed = AsUser(attacker_, 002, [&] {
    int done = 0;
    if (FILE* file = std::fopen(record.c_str(), "r+")) {
      std::fclose(file);
      ++done;
    }
    if (unlink(record.c_str()) == 0) ++done;
    WriteHostFile(own, forged);
    if (rename(own.c_str(), record.c_str()) == 0) ++done;
    return done;
  });
  EXPECT_EQ(changed, 0);
  RunResult booked = StopAs(victim_);
  EXPECT_EQ(booked.status, 0) << booked.output;
  // 09:15:00 to 11:40:30: the true time, not the forged start.
  EXPECT_NE(ReadHostFile(site_.JobLog()).find("00002:25:30"), std::string::npos)
      << ReadHostFile(site_.JobLog());
}

// An account outside the site's group, or one added to it since it logged in: the job log
// cannot be reached, and the line after the message says which group it lacks.
TEST_F(KorvashUsers, AnAccountOutsideTheGroupIsToldWhichGroupItLacks) {
  TestUser outsider = users_.Add();
  gid_t gid = getgrnam(group_.c_str())->gr_gid;
  ASSERT_EQ(chown(site_.Host("f/logs").c_str(), 0, gid), 0);
  ASSERT_EQ(chmod(site_.Host("f/logs").c_str(), 02770), 0);
  ASSERT_EQ(chmod(site_.Host("c/temp").c_str(), 01777), 0);
  site_.Session("09:15:00");
  ASSERT_EQ(chown(site_.SessionFile().c_str(), outsider.uid, outsider.gid), 0);
  ASSERT_EQ(chmod(site_.SessionFile().c_str(), 0600), 0);
  RunResult run = StopAs(outsider);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output.substr(0, run.output.find('\n', 18) + 1),
            "Could not Log-out\nf:\\logs\\123.LOG (" + site_.JobLog() +
                "): permission denied for " + outsider.name + " (not in group " + group_ +
                "; after usermod -aG, log in again)\n")
      << run.output << run.errors;
  EXPECT_FALSE(std::filesystem::exists(site_.JobLog()));
}

}  // namespace
