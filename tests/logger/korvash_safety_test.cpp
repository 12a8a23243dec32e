// korvash against what anyone with write access to a shared directory can put there: planted
// links, names that are no file names, settings with blanks at their ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/pending_store_booking.h"
#include "tests/logger/korvash_site.h"
#include "tests/logger/log_records.h"
#include "util/strings.h"

namespace {

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string Line(const std::string& time, const std::string& sub = "2  ") {
  return Record("House extension, Main Street       123  ." + sub + "   " + time);
}

// korvash run behind another program (a resource limit, another user).
RunResult RunBehind(const KorvashSite& site, std::vector<std::string> command,
                    const std::vector<std::string>& args) {
  std::vector<std::string> korvash =
      FakedClockCommand(site.Host("c/tarvelin/korvash"), args, kClock);
  command.insert(command.end(), korvash.begin(), korvash.end());
  return RunProcess(command, RunEnvironment(site.Drives()));
}

// Every file and directory of the site, links included.
std::set<std::string> SiteFiles(const KorvashSite& site) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(site.Host(""))) {
    files.insert(entry.path().string());
  }
  return files;
}

// A failed booking says why, and that the time waits in the pending store.
const std::string kKept = std::string(kKeptLine) + "\n";
// The line after the message names the host's file and what stands there.
std::string RefusedLog(const KorvashSite& site) {
  return "Could not Log-out\nf:\\logs\\123.LOG (" + site.Host("f/logs/123.LOG") +
         "): a link, a directory or a device stands in its place\n" + kKept;
}

std::string ClaimFile(const KorvashSite& site) {
  return site.Host("c/temp/TARVELIN.CLM");
}

TEST(KorvashSafety, APlantedLinkIsNeverWrittenThrough) {
  struct Case {
    const char* what;
    const char* link;  // in the site
    bool dangling;
    const char* word;
    std::string output;
  };
  const Case cases[] = {
      {"job log", "f/logs/123.LOG", false, "/stop", ""},  // empty: RefusedLog
      {"dangling job log", "f/logs/123.LOG", true, "/stop", ""},
      {"session record", "c/temp/TARVELIN.TMP", false, "/stop",
       "Could not Log-out\nc:\\temp\\TARVELIN.TMP refused: it is a symbolic link\n"},
      {"session record, restart", "c/temp/TARVELIN.TMP", false, "/restart",
       "c:\\temp\\TARVELIN.TMP refused: it is a symbolic link\n\n"},
  };
  for (const Case& c : cases) {
    KorvashSite site;
    std::string victim = site.Host("victim.txt");
    // Eight lines and more, as a session record: a restart through the link would cut it.
    std::string bytes = SessionBytes("09:15:00") + "line 9\r\nline 10\r\n";
    if (!c.dangling) WriteHostFile(victim, bytes);
    if (std::string(c.link) != "c/temp/TARVELIN.TMP") site.Session("09:15:00");
    ASSERT_EQ(symlink(victim.c_str(), site.Host(c.link).c_str()), 0);

    RunResult run = site.Run({c.word});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.output, c.output.empty() ? RefusedLog(site) : c.output) << c.what;
    EXPECT_TRUE(IsLink(site.Host(c.link))) << c.what;
    if (c.dangling) {
      EXPECT_FALSE(HostFileExists(victim)) << c.what;
    } else {
      EXPECT_EQ(ReadHostFile(victim), bytes) << c.what;
    }
  }
}

TEST(KorvashSafety, AConfigurationFileInstalledAsALinkIsRead) {
  KorvashSite site;
  std::string installed = site.Host("c/tarvelin.cfg.installed");
  WriteHostFile(installed, "temp=c:\\temp\r\nlog=f:\\logs\r\n");
  std::string config = site.Host("c/tarvelin/tarvelin.cfg");
  ASSERT_EQ(unlink(config.c_str()), 0);
  ASSERT_EQ(symlink(installed.c_str(), config.c_str()), 0);
  site.Session("09:15:00");
  RunResult run = site.Run({"/stop"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00002:25:30"));
}

TEST(KorvashSafety, BlanksAtTheEndOfDirectorySettingsDoNotCount) {
  KorvashSite site;
  site.Config("temp=c:\\temp   \r\nlog=f:\\logs   \r\n");
  site.Session("09:15:00");
  RunResult run = site.Run({"/stop"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00002:25:30"));
  EXPECT_FALSE(HostFileExists(site.SessionFile()));
  EXPECT_FALSE(HostFileExists(site.Host("c/temp   ")));
}

// A disk that is full at the write: the file size limit stops the append part of the way.
TEST(KorvashSafety, AFullDiskLeavesTheLogAsItWasAndTheNextBookingSound) {
  signal(SIGXFSZ, SIG_IGN);  // the limit then fails the write instead of ending the program
  const struct {
    const char* what;
    bool logExists;
    const char* limit;
    bool kept;  // the limit leaves room for the pending booking; otherwise the record stays
  } cases[] = {
      {"appended line, 48 of 80 bytes", true, "--fsize=448", true},
      {"new log, part of its header", false, "--fsize=100", false},
  };
  for (const auto& c : cases) {
    KorvashSite site;
    std::string log = kHeader + Line("00000:45:10");
    if (c.logExists) WriteHostFile(site.JobLog(), log);
    site.Session("11:39:45", "7  ");
    RunResult full = RunBehind(site, {"/usr/bin/prlimit", c.limit, "--"}, {"/stop"});
    EXPECT_EQ(full.status, 1) << c.what << full.errors;
    // The line after the message: the file, the host's file, and the cause as the system
    // states it (the limit makes the write fail as too large).
    EXPECT_EQ(full.output, "Could not Log-out\nf:\\logs\\123.LOG (" + site.JobLog() +
                               "): file too large\n" + (c.kept ? kKept : ""))
        << c.what;
    EXPECT_EQ(HostFileExists(site.JobLog()), c.logExists) << c.what;
    if (c.logExists) {
      EXPECT_EQ(ReadHostFile(site.JobLog()), log) << c.what;
    }
    EXPECT_EQ(HostFileExists(site.SessionFile()), !c.kept) << c.what;

    // The next session's stop books the kept one first, to the time it ended, then its own;
    // a record that stayed is booked by the next stop from its own start.
    if (c.kept) site.Session("11:40:00", "7  ");
    RunResult next = site.Run({"/stop"});
    EXPECT_EQ(next.status, 0) << c.what;
    EXPECT_EQ(ReadHostFile(site.JobLog()),
              (c.logExists ? log : kHeader) + Line(c.kept ? "00000:01:15" : "00000:00:45", "7  "))
        << c.what;
  }
}

TEST(KorvashSafety, AJobNumberThatIsNoFileNameBooksNothing) {
  const std::string refused[] = {
      "..\\..\\..\\x", "*",  "?", "x:",  "con",       "Lpt1", "",
      "     ",         "\\", "/", "a.b", "123456789", "a b",  {"..\\victim.txt\0x", 15},
  };
  for (const std::string& jobNumber : refused) {
    KorvashSite site;
    WriteHostFile(site.Host("f/victim.txt"), "victim");
    WriteHostFile(site.SessionFile(), SessionBytes("09:15:00", "2  ", jobNumber));
    std::string record = ReadHostFile(site.SessionFile());
    std::set<std::string> files = SiteFiles(site);
    RunResult run = site.Run({"/stop"});
    EXPECT_EQ(run.status, 1) << jobNumber;
    std::string shown = STRIP2(jobNumber);
    std::replace(shown.begin(), shown.end(), '\0', ' ');
    EXPECT_EQ(run.output, "Could not Log-out\nf:\\logs\\" + shown + ".LOG: bad file name\n")
        << jobNumber;
    EXPECT_EQ(SiteFiles(site), files) << jobNumber;
    EXPECT_EQ(ReadHostFile(site.SessionFile()), record) << jobNumber;
    EXPECT_EQ(ReadHostFile(site.Host("f/victim.txt")), "victim") << jobNumber;
  }
  // Trimmed, up to eight characters make a name.
  for (const char* jobNumber : {"  123", "12345678"}) {
    KorvashSite site;
    WriteHostFile(site.SessionFile(), SessionBytes("09:15:00", "2  ", jobNumber));
    EXPECT_EQ(site.Run({"/stop"}).status, 0) << jobNumber;
    std::string name = std::string(jobNumber).substr(std::string(jobNumber).find_first_not_of(' '));
    EXPECT_TRUE(HostFileExists(site.Host("f/logs/" + name + ".LOG"))) << jobNumber;
  }
}

// A stop run must not book a session whose record it cannot then remove.
TEST(KorvashSafety, ATemporaryDirectoryThatTheUserMayNotWriteBooksNothing) {
  KorvashSite site;
  site.Session("09:15:00");
  std::string record = ReadHostFile(site.SessionFile());
  std::vector<std::string> asUser;
  if (geteuid() == 0) {
    // Root may write anywhere: the run drops to an ordinary user who may write only the logs.
    namespace fs = std::filesystem;
    fs::permissions(site.Host(""), fs::perms(0755));
    fs::permissions(site.Host("c/tarvelin/korvash"), fs::perms(0755));
    fs::permissions(site.Host("f/logs"), fs::perms(0777));
    // The record is the user's own, as the launcher leaves it.
    ASSERT_EQ(chown(site.SessionFile().c_str(), 65534, 65534), 0);
    asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  } else {
    std::filesystem::permissions(site.Host("c/temp"), std::filesystem::perms(0555));
  }
  RunResult run = asUser.empty() ? site.Run({"/stop"}) : RunBehind(site, asUser, {"/stop"});
  std::filesystem::permissions(site.Host("c/temp"), std::filesystem::perms(0755));
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.output, "Could not Log-out\nc:\\temp\\TARVELIN.TMP: access denied\n");
  EXPECT_FALSE(HostFileExists(site.JobLog()));
  EXPECT_EQ(ReadHostFile(site.SessionFile()), record);
}

// A run killed after it claimed the record leaves the claim; its session may already be booked:
// it is listed as unconfirmed and never booked again.
TEST(KorvashSafety, AClaimLeftByAKilledRunIsNeverBookedAgain) {
  KorvashSite site;
  WriteHostFile(ClaimFile(site), SessionBytes("08:00:00"));
  // Without a record there is nothing to book.
  RunResult alone = site.Run({"/stop"});
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.output, "Could not Log-out\nc:\\temp\\TARVELIN.TMP: file not found\n");
  EXPECT_FALSE(HostFileExists(ClaimFile(site)));
  EXPECT_FALSE(HostFileExists(site.JobLog()));
  // The next session's stop books that session alone; the old claim stays listed.
  site.Session("09:15:00");
  RunResult run = site.Run({"/stop"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00002:25:30"));
  EXPECT_FALSE(HostFileExists(site.SessionFile()));
  RunResult listed = site.Run({"/pending"});
  EXPECT_NE(listed.output.find("unconfirmed  123  .2    08:00:00 to ?"), std::string::npos)
      << listed.output;
}

// A booking that fails for good leaves the log as it was and keeps the session for later.
TEST(KorvashSafety, AFailedBookingKeepsTheSession) {
  KorvashSite site;
  std::string full = kHeader + Line("32767:30:00");
  WriteHostFile(site.JobLog(), full);
  site.Session("09:15:00");
  RunResult run = site.Run({"/stop"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "Could not Log-out\nf:\\logs\\123.LOG: Error  6\n" + kKept);
  EXPECT_FALSE(HostFileExists(site.SessionFile()));
  EXPECT_FALSE(HostFileExists(ClaimFile(site)));
  EXPECT_EQ(ReadHostFile(site.JobLog()), full);
  EXPECT_NE(site.Run({"/pending"}).output.find("pending      123  .2    09:15:00 to 11:40:30"),
            std::string::npos);
}

}  // namespace
