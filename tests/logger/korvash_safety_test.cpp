// korvash against what anyone with write access to a shared directory can put there: planted
// links, names that are no file names, settings with blanks at their ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/logger/korvash_site.h"
#include "tests/logger/log_records.h"

namespace {

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string Line(const std::string& time, const std::string& sub = "2  ") {
  return Record("House extension, Main Street       123  ." + sub + "   " + time);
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
      {"job log", "f/logs/123.LOG", false, "/stop", "Could not Log-out\n"},
      {"dangling job log", "f/logs/123.LOG", true, "/stop", "Could not Log-out\n"},
      {"session record", "c/temp/TARVELIN.TMP", false, "/stop", "Could not Log-out\n"},
      {"session record, restart", "c/temp/TARVELIN.TMP", false, "/restart",
       "path/file access error\n\n"},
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
    EXPECT_EQ(run.output, c.output) << c.what;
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

}  // namespace
