// tarvelin-site check: a site laid out by init, then its tarvelin.cfg and its directories made
// wrong one way at a time, each read as the programs read it.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "tests/support/sshfs_mounts.h"
#include "tests/support/temp_site.h"

namespace fs = std::filesystem;

namespace {

// Runs the real site tool as a child process on a site that init has laid out in a temporary
// directory, and compares its exit status, output and errors with exact expectations. The fixture
// lays out a site without security before each test; a test then rewrites tarvelin.cfg through
// WriteConfig or changes files and modes, and runs check. The tests expect status 0 from check
// without warnings, 1 with warnings and 2 for a wrong command line or a directory without a site.
// Each run reuses the same input, output and error files, so their contents are copied into the
// result before the next run overwrites them.
struct ToolRun {
  int status = -1;
  std::string output, errors;
};

ToolRun RunTool(const TempDir& scratch, const std::vector<std::string>& args,
                const std::string& input = "") {
  // These files lie beside the site's directory, not in it, so a test can remove the whole site
  // without losing them and check does not meet them there.
  std::string in = scratch.path() + "/in", out = scratch.path() + "/out",
              err = scratch.path() + "/err";
  WriteHostFile(in, input);
  pid_t pid = fork();
  if (pid == 0) {
    // Standard input is a file even when no input is given, so a tool that asks for a password
    // meets the end of the file instead of waiting on a terminal.
    dup2(open(in.c_str(), O_RDONLY), STDIN_FILENO);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(TARVELIN_SITE)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(TARVELIN_SITE, argv.data());
    // Reached only when execv fails. _exit ends the child without running the exit handlers or
    // flushing the stdio buffers it copied from the test process, and 127 differs from the
    // statuses 0, 1 and 2 that the tests expect.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The output files are read only after waitpid, when the tool has finished writing. A tool ended
  // by a signal gives -1, which no test accepts.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(out), ReadHostFile(err)};
}

// The lines that init writes for --security off, by key.
const std::vector<std::string> kInitLines = {
    "temp=t:\\",      "acadexe=c:\\acad\\", "security=off", "userid=f:\\users\\",
    "log=f:\\logs\\", "job=f:\\jobs\\",     "sort=none",    "mintime=0"};

// Fills with blanks on the right, and cuts text that is longer than the width: "123" at width 5
// becomes "123" and two blanks.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// One job record has fixed columns and no separator or line end: 33 + 5 + 3 + 25 = 66 bytes.
// Records can therefore simply be joined to make a job file.
std::string JobRecord(const std::string& job, const std::string& sub, const std::string& path) {
  return Padded("House", 33) + Padded(job, 5) + Padded(sub, 3) + Padded(path, 25);
}

// The effective user is asked for, since that is the owner of the files which the child process
// creates.
std::string Me() {
  return getpwuid(geteuid())->pw_name;
}

std::string MyGroup() {
  return getgrgid(getegid())->gr_name;
}

class SiteCheck : public ::testing::Test {
 protected:
  // The site has no security, so init needs neither an administrator nor a password. A fatal
  // failure here keeps the test's body from running on half a site.
  void SetUp() override {
    ToolRun made = RunTool(scratch, {"init", Site(), "--security", "off"});
    ASSERT_EQ(made.status, 0) << made.errors;
  }
  std::string Site(const std::string& relative = "") const {
    return scratch.path() + "/site" + (relative.empty() ? "" : "/" + relative);
  }
  std::string Config() const { return Site("c/tarvelin/tarvelin.cfg"); }
  std::string Drives() const { return "C=" + Site("c") + ";F=" + Site("f"); }
  // init's configuration with each given line in the place of the line of its key, or after
  // the others (a line given with a leading "+" always).
  void WriteConfig(const std::vector<std::string>& changed) const {
    std::vector<std::string> lines = kInitLines;
    for (std::string line : changed) {
      // The plus sign is dropped and the search for the key skipped, which is how a case gets a
      // second line with a key that is already there.
      if (line.starts_with('+')) {
        lines.push_back(line.substr(1));
        continue;
      }
      // Without an equals sign the key is the whole line, and the test below keeps such a line
      // from replacing anything. A comment such as "# log=f:\nowhere" has the key "# log", matches
      // no line and is appended too.
      std::string key = line.substr(0, line.find('='));
      auto same = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.substr(0, l.find('=')) == key && line.find('=') != std::string::npos;
      });
      if (same != lines.end()) {
        *same = line;
      } else {
        lines.push_back(line);
      }
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    WriteHostFile(Config(), text);
  }
  TempDir scratch;
};

TEST_F(SiteCheck, AFreshSiteIsClean) {
  ToolRun checked = RunTool(scratch, {"check", Site()});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.errors, "");
  // The listing holds the values in effect, not the lines of the file: shroom, drawing, trustdrive
  // and journal appear although init wrote no such lines, and userid is left out while security is
  // off.
  EXPECT_EQ(checked.output,
            "# " + Config() +
                " (C:\\TARVELIN\\tarvelin.cfg) as the programs take it\n"
                "temp=t:\\\nacadexe=c:\\acad\\\nsecurity=off\nlog=f:\\logs\\\njob=f:\\jobs\\\n"
                "shroom=(none: the CAD program starts directly)\nsort=none\ndrawing=dwg\n"
                "trustdrive=(none)\nmintime=0\njournal=off\n"
                "# shared directories written by the account " +
                Me() + " alone\n# no warnings\n");

  // With security on as well, and init says so at its end.
  TempDir other;
  // A second scratch directory keeps this site apart from the fixture's. With security on, init
  // takes the administrator's password from standard input.
  ToolRun secure = RunTool(other, {"init", other.path() + "/site", "--admin", "Chief"}, "pw\n");
  ASSERT_EQ(secure.status, 0) << secure.errors;
  EXPECT_NE(secure.output.find("Checked the site (tarvelin-site check " + other.path() +
                               "/site): no warnings.\n"),
            std::string::npos)
      << secure.output;
  ToolRun checked2 = RunTool(other, {"check", other.path() + "/site"});
  EXPECT_EQ(checked2.status, 0) << checked2.errors;
  EXPECT_NE(checked2.output.find("\nuserid=f:\\users\\\nscramble=(the default key)\n"),
            std::string::npos)
      << checked2.output;
}

TEST_F(SiteCheck, WarnsOfEachLineValueAndDirectoryThatWorksOtherwiseThanItReads) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    // Runs after the configuration is written and before check, to change directories, files or
    // modes.
    std::function<void()> prepare;
    std::vector<std::string> warnings;  // after the file's name; empty: clean
    std::string value = "";             // a line of the values printed
  };
  auto none = [] {};
  // The lambdas in the table hold references to these two strings, so they must outlive the loop.
  // They stay right when the site is laid out anew, because its path does not change.
  std::string logs = Site("f/logs"), jobs = Site("f/jobs");
  const Case cases[] = {
      {"a value without its closing backslash", {"log=f:\\logs"}, none, {}, "log=f:\\logs\\"},
      {"comments", {"# log=f:\\nowhere", "a comment", "logs and more"}, none, {}},
      {"mintime over 59",
       {"mintime=90"},
       none,
       {":8: mintime=90 is taken as 59: sessions under 59 minutes are not booked"},
       "mintime=59"},
      {"mintime with a unit",
       {"mintime=5m"},
       none,
       {":8: mintime=5m is taken as 5 (a whole number of minutes)"},
       "mintime=5"},
      {"journal",
       {"journal=yes"},
       none,
       {":9: journal=yes is taken as off (on or off)"},
       "journal=off"},
      {"sort",
       {"sort=nmae"},
       none,
       {":7: sort=nmae is taken as none (none, name, date or size)"},
       "sort=none"},
      {"sort with a blank",
       {"sort=name "},
       none,
       {":7: sort=name  is taken as none (the blanks are part of the value)"}},
      {"security",
       {"security=of", "userid=c:\\acad"},
       none,
       {":3: security=of is taken as on (on or off)",
        ":4: Cannot find c:\\acad\\tarvelin.uid: c:\\acad\\tarvelin.uid (" +
            Site("c/acad/tarvelin.uid") + "): no such file"},
       "security=on"},
      {"an unknown key and a key again",
       {"frobnicate=1", "+log=f:\\other"},
       none,
       {":9: unknown key 'frobnicate': no program reads this line",
        ":10: log= again: the programs take the value of line 5"}},
      {"a key without a value",
       {"shroom="},
       none,
       {":9: shroom has no value: the programs take it as \\"}},
      {"an unmapped drive",
       {"job=g:\\jobs\\"},
       none,
       {":6: Cannot find subdirectory g:\\jobs: g:\\jobs: not mapped: G: is not in TARVELIN_DRIVES "
        "(" +
        Drives() + ")"}},
      {"a temporary directory on an unmapped drive",
       {"temp=h:\\tmp"},
       none,
       {":1: temp=h:\\tmp\\: drive H: is not in the site's drives (" + Drives() + ")"}},
      {"a missing log directory",
       {},
       [&] { fs::remove(logs); },
       {":5: Cannot find subdirectory f:\\logs: f:\\logs (" + logs + "): no such file"}},
      {"a log directory that the site's group cannot write",
       {},
       [&] {
         // The job directory is opened to the group while the log directory is not, and only the
         // latter is expected in a warning. Setting modes with chmod keeps the umask out of the
         // result.
         chmod(jobs.c_str(), 0775);
         chmod(logs.c_str(), 0755);
       },
       {":5: log=f:\\logs\\: " + logs + " cannot be written by the group " + MyGroup() +
        " (mode 0755, " + Me() + ":" + MyGroup() + ")"}},
      {"the jobs' own directories",
       {},
       [&] {
         // Three records: the directory of 123.2 is missing, 124.1 lies on an unmapped drive, and
         // 125.1 names an existing directory and must give no warning. The unmapped drive is
         // expected first, although its record comes second.
         WriteHostFile(jobs + "/tarvelin.job", JobRecord("123", "2", "f:\\jobs\\123") +
                                                   JobRecord("124", "1", "h:\\jobs\\124") +
                                                   JobRecord("125", "1", "f:\\jobs"));
       },
       {": job 124.1: drive H: is not in the site's drives (" + Drives() + ")",
        ": job 123.2: its directory f:\\jobs\\123 (" + jobs + "/123) does not exist"}},
      {"a user directory and file that others may write",
       {"security=on"},
       [&] {
         // Init makes no user directory when security is off, so the case creates it before it
         // loosens the modes.
         fs::create_directories(Site("f/users"));
         WriteHostFile(Site("f/users/tarvelin.uid"), "");
         chmod(Site("f/users").c_str(), 0770);
         chmod(Site("f/users/tarvelin.uid").c_str(), 0666);
       },
       {":4: f:\\users: " + Site("f/users") + " may be written by others than its owner " + Me() +
            " (mode 0770, group " + MyGroup() + ")",
        ":4: f:\\users\\tarvelin.uid: " + Site("f/users/tarvelin.uid") +
            " may be written by others than its owner " + Me() + " (mode 0666, group " + MyGroup() +
            ")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new site, so directories removed or modes changed by the case before it
    // have no effect here.
    fs::remove_all(Site());
    ASSERT_EQ(RunTool(scratch, {"init", Site(), "--security", "off"}).status, 0);
    WriteConfig(c.lines);
    c.prepare();
    ToolRun checked = RunTool(scratch, {"check", Site()});
    std::string expected;
    for (const std::string& warning : c.warnings) {
      expected += "tarvelin-site: " + Config() + warning + "\n";
    }
    // The whole error text is compared, so a surplus warning or another order fails as well as a
    // missing one.
    EXPECT_EQ(checked.errors, expected);
    EXPECT_EQ(checked.status, c.warnings.empty() ? 0 : 1);
    // The line ends on both sides make this a match of a whole line: "mintime=5" is not found in
    // "mintime=59".
    if (!c.value.empty()) {
      EXPECT_NE(checked.output.find("\n" + c.value + "\n"), std::string::npos) << checked.output;
    }
  }
}

// Shared directories on a mount whose file locks stay on each workstation, unless the site
// vouches for their drive.
TEST_F(SiteCheck, SharedDirectoriesThatCannotCarryLocks) {
  SshfsMounts mounts(Site("f"));
  if (!mounts.Unavailable().empty()) GTEST_SKIP() << mounts.Unavailable();
  // Points drive F at the mount by rewriting the site's own drives file, since check is given
  // nothing but the site's directory.
  WriteHostFile(Site("drives"), "C=" + Site("c") + ";F=" + mounts.First() + "\n");
  ToolRun refused = RunTool(scratch, {"check", Site()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("Cannot share f:\\jobs: it lies on the fuse.sshfs mount "),
            std::string::npos)
      << refused.errors;
  WriteConfig({"trustdrive=f"});
  ToolRun vouched = RunTool(scratch, {"check", Site()});
  // Only the refusal to share must be gone; the status is left open, so other warnings about the
  // mount do not fail the test.
  EXPECT_EQ(vouched.errors.find("Cannot share"), std::string::npos) << vouched.errors;
  EXPECT_NE(vouched.output.find("\ntrustdrive=f\n"), std::string::npos) << vouched.output;
}

TEST_F(SiteCheck, AWrongCommandLineOrNoSiteIsStatusTwo) {
  // In turn: a directory that holds no site, a directory that does not exist, two sites at once,
  // and an unknown option.
  const std::vector<std::string> wrong[] = {
      {"check", scratch.path()},
      {"check", scratch.path() + "/nowhere"},
      {"check", Site(), Site()},
      {"check", "--frobnicate"},
  };
  for (const std::vector<std::string>& words : wrong) {
    ToolRun refused = RunTool(scratch, words);
    EXPECT_EQ(refused.status, 2) << words.back();
    EXPECT_TRUE(refused.errors.ends_with("Try 'tarvelin-site --help' for more information.\n"))
        << refused.errors;
    EXPECT_EQ(refused.output, "");
  }
  // The rest of the site stays in place, so a missing tarvelin.cfg alone is enough for status 2
  // instead of a warning with status 1.
  fs::remove(Config());
  ToolRun noConfig = RunTool(scratch, {"check", Site()});
  EXPECT_EQ(noConfig.status, 2);
  EXPECT_NE(noConfig.errors.find("Cannot find C:\\TARVELIN\\tarvelin.cfg"), std::string::npos)
      << noConfig.errors;
}

}  // namespace
