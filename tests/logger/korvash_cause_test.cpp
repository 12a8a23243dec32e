// The line after a failure's message names the file, the host's file and the cause as the
// system states it, on real causes: a drive that the map lacks and a read-only file system,
// which is no sharing conflict and is never retried.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "korvash_site.h"
#include "tests/support/temp_site.h"

namespace {

// The command that runs korvash with directory mounted read-only, in a mount namespace of its
// own (nothing outside sees the mount); empty with the reason where no mount can be made.
std::vector<std::string> ReadOnlyMounted(const std::string& directory, std::string& why) {
  if (std::system("unshare -m sh -c 'mount --bind / /mnt' >/dev/null 2>&1") != 0) {
    why = "a mount namespace with bind mounts cannot be made here (needs root)";
    return {};
  }
  return {"/usr/bin/unshare",
          "-m",
          "/bin/sh",
          "-c",
          "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && "
          "exec \"$@\"",
          directory};
}

RunResult RunBehind(const KorvashSite& site, std::vector<std::string> command,
                    const std::vector<std::string>& args, std::vector<std::string> env) {
  std::vector<std::string> korvash =
      FakedClockCommand(site.Host("c/tarvelin/korvash"), args, kClock);
  command.insert(command.end(), korvash.begin(), korvash.end());
  return RunProcess(command, env);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(KorvashCause, AReadOnlyFileSystemIsNamedAndNotRetried) {
  struct Case {
    const char* what;
    const char* mounted;  // read-only
    const char* word;
    const char* message;  // the first line, as the code's table has it
    const char* file;     // the DOS file and its host file that the cause line names, if known
    const char* host;
  };
  const Case cases[] = {
      {"job log", "f/logs", "/stop", "Could not Log-out", "f:\\logs\\123.LOG", "f/logs/123.LOG"},
      // Code 75 on the exit screen, not the sharing conflict's 70; the file written is a
      // fresh one beside the record.
      {"session record", "c/temp", "/restart", "path/file access error", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    KorvashSite site;
    site.Session("09:15:00");
    std::string why;
    std::vector<std::string> mount = ReadOnlyMounted(site.Host(c.mounted), why);
    if (mount.empty()) GTEST_SKIP() << why;
    std::vector<std::string> env = RunEnvironment(site.Drives());
    // A sharing retry would outlast the run's deadline.
    env.push_back("TARVELIN_SHARE_RETRY_MS=600000");
    RunResult run = RunBehind(site, mount, {c.word}, env);
    EXPECT_EQ(run.status, 1) << c.what << run.errors;
    std::vector<std::string> lines = Lines(run.output);
    ASSERT_GE(lines.size(), 2u) << c.what << run.output;
    EXPECT_EQ(lines[0], c.message) << c.what;
    if (c.file != nullptr) {
      EXPECT_EQ(lines[1],
                std::string(c.file) + " (" + site.Host(c.host) + "): read-only file system");
    } else {
      EXPECT_TRUE(lines[1].ends_with(": read-only file system")) << c.what << ": " << lines[1];
      EXPECT_LE(lines[1].size(), 80u) << c.what;
    }
    EXPECT_EQ(run.output.find("sharing conflict"), std::string::npos) << c.what;
    // A stop keeps its time in the pending store; a restart leaves the record as it was.
    if (c.file == nullptr) {
      EXPECT_EQ(ReadHostFile(site.SessionFile()), SessionBytes("09:15:00"));
    }
  }
}

// A log directory on a drive that the map lacks: the message, then why it cannot be found.
TEST(KorvashCause, ADriveTheMapLacksIsNamedWithTheMap) {
  KorvashSite site;
  site.Config("temp=c:\\temp\r\nlog=g:\\logs\r\n");
  RunResult run = site.Run({"/stop"});
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines = Lines(run.output);
  ASSERT_GE(lines.size(), 2u) << run.output;
  EXPECT_EQ(lines[0], "Cannot find subdirectory g:\\logs");
  std::string cause = "g:\\logs: not mapped: G: is not in TARVELIN_DRIVES (";
  EXPECT_TRUE(lines[1].starts_with(lines[1].size() < 80 ? cause : "...")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(")")) << lines[1];
  EXPECT_NE(lines[1].find("T="), std::string::npos) << lines[1];
}

}  // namespace
