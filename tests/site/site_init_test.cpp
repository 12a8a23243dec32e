// tarvelin-site init: the options, the configuration it writes, and the real tool laying out a
// site from the programs gathered beside it, which then starts a session and books one.
#include "site/site_init.h"
#include "site/site_config.h"
#include "site/site_scripts.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "tests/support/temp_site.h"
#include "tests/support/test_users.h"
#include "tmux_session.h"
#include "util/run_error.h"

namespace fs = std::filesystem;

namespace {

// Tests init on two levels: the option parser and the texts it leads to are called directly, while
// the layout is tested by running the real tool and looking at the files, modes and owners it
// leaves. Every test of the second kind starts with an empty scratch directory and runs init
// itself, often several times, to see what a refused, failed or forced run keeps. Later steps then
// use the site as its users would, by starting a session or booking a record. The tests with
// several accounts create them through TestUsers and are skipped where that is unavailable.
struct ToolRun {
  int status = -1;
  std::string output, errors;
};

// Runs a program with input on its standard input and the environment with extra added.
ToolRun RunProgram(const TempDir& scratch, std::vector<std::string> args, const std::string& input,
                   const std::vector<std::string>& extra = {}) {
  std::string in = scratch.path() + "/in", out = scratch.path() + "/out",
              err = scratch.path() + "/err";
  WriteHostFile(in, input);
  // The extra entries come before the inherited ones, so that a lookup which takes the first
  // match, as glibc's getenv does, finds them when a name occurs twice.
  std::vector<std::string> environment = extra;
  for (char** name = environ; *name != nullptr; ++name) environment.push_back(*name);
  // The pointers are taken only once the list of strings is complete, because adding a string
  // could move the others and leave the pointers dangling. The array must end with a null pointer.
  std::vector<char*> env;
  for (std::string& entry : environment) env.push_back(entry.data());
  env.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens happen in the child and put the files directly on descriptors 0, 1 and 2; the test
  // process keeps its own. Truncating drops what an earlier run wrote.
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  ToolRun run;
  // The first argument is used as a path and not searched for in PATH. If the program cannot be
  // started, the status keeps its initial -1.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal gets 128 plus the signal's number, as in a shell: signal 9 gives
    // 137. This keeps it apart from the small statuses that the tests expect.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.output = ReadHostFile(out);
  run.errors = ReadHostFile(err);
  return run;
}

// The real tarvelin-site, from the directory that gathers the programs.
ToolRun RunTool(const TempDir& scratch, std::vector<std::string> args,
                const std::string& input = "") {
  // The tool's path becomes argument 0, which is also the path that RunProgram starts. The list is
  // this function's own copy, so the caller's words stay unchanged.
  args.insert(args.begin(), TARVELIN_SITE);
  return RunProgram(scratch, args, input);
}

TEST(SiteInitOptions, ReadsTheSitesValuesAndRefusesWrongOnes) {
  // Values are accepted both after an equals sign and as the next word. The text expected below
  // shows what becomes of them: capitals are lowered, so "Shroom -Q" gives "shroom -q", and a
  // directory gets its closing backslash unless it has one.
  SiteInitOptions options = ParseSiteInit(
      {"/srv/cad", "--security", "off", "--sort=Date", "--mintime", "5", "--shroom", "Shroom -Q",
       "--job", "F:\\Work\\Jobs", "--log=c:\\logs\\", "--journal", "on"});
  EXPECT_EQ(options.directory, "/srv/cad");
  // Options that were not given still appear with their defaults, such as temp and userid. The
  // order of the lines is fixed and does not follow the order of the options.
  EXPECT_EQ(SiteConfigText(options),
            "temp=t:\\\r\nacadexe=c:\\acad\\\r\nsecurity=off\r\nuserid=f:\\users\\\r\n"
            "log=c:\\logs\\\r\njob=f:\\work\\jobs\\\r\nsort=date\r\nmintime=5\r\n"
            "shroom=shroom -q\r\njournal=on\r\n");

  // Each list is wrong in one way. Among them are no directory or two, a mintime just above the
  // limit of 59, a job directory on a drive other than C or F, an abbreviated option, a value for
  // an option that takes none, and two ways of naming the CAD program at once. The line breaks in
  // the shroom and CAD command values would otherwise add lines of their own to the files written
  // from them.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"a", "b"},
      {"dir", "--security", "maybe"},
      {"dir", "--sort", "time"},
      {"dir", "--mintime", "60"},
      {"dir", "--mintime", "5x"},
      {"dir", "--job", "d:\\jobs"},
      {"dir", "--log", "logs"},
      {"dir", "--shroom", "a\r\nlog=c:\\"},
      {"dir", "--admin"},
      {"dir", "--colour", "red"},
      {"dir", "--journal", "yes"},
      {"dir", "--readable"},  // only with a group
      {"dir", "--sec", "off"},
      {"dir", "--force=yes"},
      {"dir", "--drawing", "dxf,scr"},
      {"dir", "--drawing", "d w g"},
      {"dir", "--cad-command", "librecad %f\nrm -rf ~"},
      {"dir", "--cad", "/bin/cad", "--cad-command", "librecad %f"},
  };
  for (const std::vector<std::string>& words : wrong) {
    try {
      ParseSiteInit(words);
      // Reached only when the parser accepts the words. The failure is not fatal, so the remaining
      // lists are still tried.
      ADD_FAILURE() << "taken: " << ::testing::PrintToString(words);
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.code, kErrUsage) << ::testing::PrintToString(words);
    }
  }
}

TEST(SiteInitOptions, SessionCommandIsQuotedForTheShell) {
  // Inside single quotes a shell has no escape, so a quote in the path closes the string, adds an
  // escaped quote and opens the string again: o'neil becomes 'o'\''neil'. The quotes also keep the
  // semicolon between the drives from ending the command.
  EXPECT_EQ(SessionCommand("C=/srv/o'neil/c;F=/srv/o'neil/f", "/srv/o'neil/c/tarvelin"),
            "TARVELIN_DRIVES='C=/srv/o'\\''neil/c;F=/srv/o'\\''neil/f' "
            "'/srv/o'\\''neil/c/tarvelin/tarvelin-session'");
}

class SiteInit : public ::testing::Test {
 protected:
  // The path of the site or of something in it; with no argument there is no closing slash.
  // Nothing exists there until a test runs init or creates it.
  std::string Site(const std::string& relative = "") const {
    return scratch.path() + "/site" + (relative.empty() ? "" : "/" + relative);
  }
  TempDir scratch;
};

TEST_F(SiteInit, LaysOutACompleteSiteAndRefusesToTouchItAgain) {
  // The minimum time of 1 marks this first configuration: the later runs do not give the option,
  // so the value tells whether they rewrote the file.
  ToolRun made = RunTool(scratch, {"init", Site(), "--security", "off", "--mintime", "1"});
  ASSERT_EQ(made.status, 0) << made.errors;
  std::string drives = "C=" + Site("c") + ";F=" + Site("f");
  EXPECT_EQ(ReadHostFile(Site("drives")), drives + "\n");
  std::string command = SessionCommand(drives, Site("c/tarvelin"));
  EXPECT_NE(made.output.find("TARVELIN_DRIVES=" + drives + "\n"), std::string::npos) << made.output;
  EXPECT_NE(made.output.find(command), std::string::npos) << made.output;
  // The site's session script replaces itself with the same command that init prints, and passes
  // its own arguments on.
  EXPECT_NE(ReadHostFile(Site("session")).find("exec env " + command + " \"$@\""),
            std::string::npos);
  for (const char* program :
       {"c/tarvelin/tarvelin", "c/tarvelin/korvash", "c/tarvelin/tarvelin-session",
        "c/tarvelin/tarvelin-site", "c/acad/acad.exe", "session"}) {
    EXPECT_EQ(access(Site(program).c_str(), X_OK), 0) << program;
    // The programs must be files of the site itself, not links to the place they came from.
    // is_symlink looks at the link and not at its target.
    EXPECT_FALSE(fs::is_symlink(Site(program))) << program;
  }
  EXPECT_EQ(ReadHostFile(Site("c/tarvelin/tarvelin.cfg")),
            "temp=t:\\\r\nacadexe=c:\\acad\\\r\nsecurity=off\r\nuserid=f:\\users\\\r\n"
            "log=f:\\logs\\\r\njob=f:\\jobs\\\r\nsort=none\r\nmintime=1\r\n");
  EXPECT_EQ(ReadHostFile(Site("f/jobs/tarvelin.job")), "");
  EXPECT_TRUE(fs::is_directory(Site("f/logs")));
  // The user directory belongs to security, which is off here.
  EXPECT_FALSE(fs::exists(Site("f/users")));

  // Root's site without a group is root's alone: init says so.
  EXPECT_EQ(made.errors.find("only root can then use the site") != std::string::npos,
            geteuid() == 0)
      << made.errors;

  // Stands for existing job data, so that the runs below can be shown to leave it alone.
  WriteHostFile(Site("f/jobs/tarvelin.job"), std::string(66, 'x'));
  ToolRun again = RunTool(scratch, {"init", Site(), "--security", "off"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.errors.find("already holds a site"), std::string::npos) << again.errors;
  // The refused run would have written the default of 0; the 1 shows that it stopped before it
  // touched the configuration.
  EXPECT_NE(ReadHostFile(Site("c/tarvelin/tarvelin.cfg")).find("mintime=1"), std::string::npos);

  ToolRun forced = RunTool(scratch, {"init", Site(), "--security", "off", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.errors;
  // With --force the configuration is written anew from this run's options alone, so mintime falls
  // back to 0 instead of keeping the earlier 1. The job file keeps its bytes.
  EXPECT_NE(ReadHostFile(Site("c/tarvelin/tarvelin.cfg")).find("mintime=0"), std::string::npos);
  EXPECT_EQ(ReadHostFile(Site("f/jobs/tarvelin.job")), std::string(66, 'x'));
}

TEST_F(SiteInit, SecurityOnMakesTheUserFileWithItsAdministrator) {
  // Security is on unless it is turned off, and then an administrator must be named. The refusal
  // comes before the drives file is written.
  ToolRun refused = RunTool(scratch, {"init", Site()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("--admin NAME"), std::string::npos) << refused.errors;
  EXPECT_FALSE(fs::exists(Site("drives")));

  // No password on standard input: what the failed init made is gone, and what stood before
  // it stays.
  ToolRun mismatch = RunTool(scratch, {"init", Site(), "--admin", "Chief"}, "");
  EXPECT_EQ(mismatch.status, 1);
  EXPECT_FALSE(fs::exists(Site()));
  // Now the directory exists before init runs and holds files that init did not make, so the
  // clean-up after a failure has to tell the two apart.
  fs::create_directories(Site("f/logs"));
  WriteHostFile(Site("mine.txt"), "mine");
  WriteHostFile(Site("f/logs/123.LOG"), "log");
  ASSERT_EQ(RunTool(scratch, {"init", Site(), "--admin", "Chief"}, "").status, 1);
  // Collects the paths relative to the site, each with its leading slash. They are sorted because
  // the iterator's order is unspecified; a leftover of the failed run would show up as a further
  // entry.
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(Site())) {
    left.push_back(entry.path().string().substr(Site().size()));
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"/f", "/f/logs", "/f/logs/123.LOG", "/mine.txt"}));

  ToolRun made =
      RunTool(scratch, {"init", Site(), "--admin", "Chief", "--userid", "c:\\admin"}, "s3cret\n");
  ASSERT_EQ(made.status, 0) << made.errors;
  // The user file follows --userid to drive C, which lies in the site's directory c. Its bytes are
  // kept for comparison after the forced run.
  std::string users = ReadHostFile(Site("c/admin/tarvelin.uid"));
  EXPECT_EQ(users.size(), 42u);
  EXPECT_EQ(users.find("Chief"), std::string::npos);  // stored scrambled
  EXPECT_NE(ReadHostFile(Site("c/tarvelin/tarvelin.cfg")).find("security=on\r\nuserid=c:\\admin\\"),
            std::string::npos);

  // Laid out again: the site's data stays as it is, whatever the new options say.
  WriteHostFile(Site("f/logs/123.LOG"), "log");
  // Together with the log above and the job file below, this covers the data that gathers while a
  // site is used. The forced run names no administrator and gets no password, since the user file
  // is already there.
  WriteHostFile(Site("f/logs/tarvelin.jnl"), "journal");
  WriteHostFile(Site("f/jobs/tarvelin.job"), std::string(66, 'j'));
  ToolRun forced =
      RunTool(scratch, {"init", Site(), "--force", "--userid", "c:\\admin", "--journal", "on"});
  ASSERT_EQ(forced.status, 0) << forced.errors;
  EXPECT_EQ(ReadHostFile(Site("c/admin/tarvelin.uid")), users);
  EXPECT_EQ(ReadHostFile(Site("f/logs/123.LOG")), "log");
  EXPECT_EQ(ReadHostFile(Site("f/logs/tarvelin.jnl")), "journal");
  EXPECT_EQ(ReadHostFile(Site("f/jobs/tarvelin.job")), std::string(66, 'j'));
  // The new journal setting proves that the forced run did rewrite the configuration, while the
  // data files checked above stayed byte for byte the same.
  EXPECT_NE(ReadHostFile(Site("c/tarvelin/tarvelin.cfg")).find("\r\njournal=on\r\n"),
            std::string::npos);
}

TEST_F(SiteInit, TheSitesOwnCadProgramAndMissingPrograms) {
  std::string cad = scratch.path() + "/mycad";
  // The file is written without the execute bit, which is what the first run must object to.
  WriteHostFile(cad, "#!/bin/sh\nexit 0\n");
  ToolRun notExecutable = RunTool(scratch, {"init", Site(), "--security", "off", "--cad", cad});
  EXPECT_EQ(notExecutable.status, 1);
  EXPECT_NE(notExecutable.errors.find("no executable"), std::string::npos);
  chmod(cad.c_str(), 0755);
  // Succeeds without --force, so the refused run before it cannot have left a site behind. The
  // program is then found under the name acad.exe with its contents unchanged.
  ToolRun made = RunTool(scratch, {"init", Site(), "--security", "off", "--cad", cad});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_EQ(ReadHostFile(Site("c/acad/acad.exe")), "#!/bin/sh\nexit 0\n");
}

// Laid out from an installed package (its tarvelin.cfg a link to /etc), the site holds wrappers
// that start the installed programs with the site's directory named: an upgrade that replaces
// the installed files reaches the site, and each program finds the site's tarvelin.cfg.
TEST_F(SiteInit, ASiteOfTheInstalledPackageRunsWhatIsInstalledNow) {
  // Imitates an installed package: the programs built beside the real tool are copied into a
  // directory of their own, so that they can be replaced without touching the build.
  fs::path built = fs::path(TARVELIN_SITE).parent_path(), installed = scratch.path() + "/lib";
  fs::create_directories(installed);
  for (const char* name : {"tarvelin", "korvash", "tarvelin-session", "tarvelin-site",
                           "tarvelin-report", "tarvelin-cad"}) {
    fs::copy_file(built / name, installed / name);
  }
  // A symbolic link can be created whether or not its target exists, so the test does not need the
  // package to be installed on the machine.
  fs::create_symlink("/etc/tarvelin/tarvelin.cfg", installed / "tarvelin.cfg");
  // The copy in the imitated package is run, not the built tool, so that init takes the package's
  // directory as the place of its programs.
  ToolRun made =
      RunProgram(scratch, {installed / "tarvelin-site", "init", Site(), "--security", "off"}, "");
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_NE(ReadHostFile(Site("c/tarvelin/tarvelin.cfg")).find("acadexe=c:\\acad\\"),
            std::string::npos);

  // The upgrade: every installed program replaced by a newer one.
  struct Program {
    // The wrapper's path in the site, the name of the installed program it must start, and the
    // directory it must hand over. The two names can differ: acad.exe starts tarvelin-cad.
    std::string site, installed, directory;
  };
  const Program programs[] = {
      {"c/tarvelin/korvash", "korvash", Site("c/tarvelin")},
      {"c/tarvelin/tarvelin", "tarvelin", Site("c/tarvelin")},
      {"c/tarvelin/tarvelin-session", "tarvelin-session", Site("c/tarvelin")},
      {"c/tarvelin/tarvelin-site", "tarvelin-site", Site("c/tarvelin")},
      {"c/tarvelin/tarvelin-report", "tarvelin-report", Site("c/tarvelin")},
      {"c/acad/acad.exe", "tarvelin-cad", Site("c/acad")},
  };
  for (const Program& program : programs) {
    fs::path file = installed / program.installed;
    // The old file is removed before the new one is written, so the replacement is a new file at
    // the same path. Only something that starts the program by its path gets the newer one.
    fs::remove(file);
    // The new program reports the path it was started by, the directory named to it and its
    // arguments, which is all that the check below needs to see.
    WriteHostFile(file, "#!/bin/sh\necho \"newer $0 in $TARVELIN_PROGRAM_DIR: $*\"\n");
    fs::permissions(file, fs::perms(0755));
  }
  for (const Program& program : programs) {
    // The site has not been laid out again since the upgrade, so output of the newer programs can
    // only come through the wrappers. For korvash it names the path in lib and the site's
    // c/tarvelin.
    ToolRun run = RunProgram(scratch, {Site(program.site), "a b", "c"}, "");
    EXPECT_EQ(run.status, 0) << program.site;
    EXPECT_EQ(run.output, "newer " + (installed / program.installed).string() + " in " +
                              program.directory + ": a b c\n")
        << program.site;
  }
}

TEST_F(SiteInit, ARealCadProgramThroughTheAdapter) {
  SiteInitOptions options = ParseSiteInit(
      {Site(), "--security", "off", "--cad-command", "librecad %f", "--drawing", "DXF,dwg"});
  // The drawing types are lowered in case but keep their order, and the line comes after the ones
  // that are always written.
  EXPECT_TRUE(SiteConfigText(options).ends_with("mintime=0\r\ndrawing=dxf,dwg\r\n"));

  ToolRun made = RunTool(scratch, {"init", Site(), "--security", "off", "--cad-command",
                                   "LibreCAD %f", "--drawing", "dxf"});
  ASSERT_EQ(made.status, 0) << made.errors;
  // The site's CAD program is the adapter itself, byte for byte; the command it is to run stands
  // in a file beside it.
  EXPECT_EQ(ReadHostFile(Site("c/acad/acad.exe")),
            ReadHostFile(fs::path(TARVELIN_SITE).parent_path() / "tarvelin-cad-open"));
  // The capitals survive here, unlike in the values of tarvelin.cfg, because file names on the
  // host depend on case.
  EXPECT_EQ(ReadHostFile(Site("c/acad/tarvelin-cad-open.cfg")), "LibreCAD %f\n")
      << "the command as given";
  EXPECT_NE(ReadHostFile(Site("c/tarvelin/tarvelin.cfg")).find("\r\ndrawing=dxf\r\n"),
            std::string::npos);
  // Laid out again with the stand-in, the adapter's command goes.
  ToolRun again = RunTool(scratch, {"init", Site(), "--security", "off", "--force"});
  // This run names no CAD command, so a leftover command file would belong to an adapter that is
  // no longer there.
  ASSERT_EQ(again.status, 0) << again.errors;
  EXPECT_FALSE(fs::exists(Site("c/acad/tarvelin-cad-open.cfg")));
}

// The printed command starts a session: the session runner, then the launcher on the new site
// (Esc on the job list starts nothing); and the logger books there once T: holds a record.
TEST_F(SiteInit, ThePrintedCommandStartsASessionThere) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  ASSERT_EQ(RunTool(scratch, {"init", Site(), "--security", "off"}).status, 0);
  TmuxSession::Options options;
  // The state directory is moved into the scratch directory, so the session leaves nothing in the
  // home directory of whoever runs the tests.
  options.environment = {"NETUSER=ann", "XDG_STATE_HOME=" + scratch.path() + "/state",
                         "ASAN_OPTIONS=detect_leaks=0"};
  TmuxSession session({Site("session")}, options);
  // The job file is empty: the launcher opens the dialog for the first job.
  ASSERT_TRUE(session.WaitForText("Enter job description:"))
      << ::testing::PrintToString(session.Lines());
  session.SendKeys({"Escape"});
  // The second Escape is meant for the job list, so it may be sent only after the dialog is gone.
  // The test compares the 22 characters of the prompt at its place on the screen.
  EXPECT_TRUE(session.WaitFor([&] { return session.Text(21, 6, 22) != "Enter job description:"; }));
  session.SendKeys({"Escape"});
  EXPECT_EQ(session.WaitForExit(), 0);

  // The file ends with a line break, which has to go before drive T can be appended to the list.
  std::string drives = ReadHostFile(Site("drives"));
  drives.pop_back();
  fs::create_directories(scratch.path() + "/t");
  // A session's record as the logger finds it on T:, with a line for each value. Job number 123
  // gives the log its name, 123.LOG.
  WriteHostFile(scratch.path() + "/t/TARVELIN.TMP",
                "\xFE Tarvelin\r\n-\r\nUser Name=ann\r\nJob Description=House\r\n"
                "Job#=123  \r\nSub#=2  \r\nFile Selected=house.dwg\r\nStarting Time=00:00:00\r\n");
  // Init wrote a mintime of 0, so no session is too short to be booked.
  ToolRun booked = RunProgram(scratch, {Site("c/tarvelin/korvash"), "/stop"}, "",
                              {"TARVELIN_DRIVES=" + drives + ";T=" + scratch.path() + "/t"});
  EXPECT_EQ(booked.status, 0) << booked.output << booked.errors;
  EXPECT_TRUE(fs::exists(Site("f/logs/123.LOG")));
}

// The site of an office whose users share one Linux group: two of them, both with umask 022,
// book into one job log in turn, each from a T: of its own.
TEST_F(SiteInit, WithAGroupTwoUsersOfItBookIntoOneJob) {
  std::string unavailable = TestUsers::Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  TestUsers users;
  std::string group = users.AddGroup();
  TestUser ann = users.Add(group), bob = users.Add(group);
  // The new accounts must be able to pass through the scratch directory to reach the site below
  // it.
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  ToolRun made = RunTool(
      scratch,
      {"init", Site(), "--group", group, "--owner", ann.name, "--readable", "--admin", "Chief"},
      "s3cret\n");
  ASSERT_EQ(made.status, 0) << made.errors;
  // The message that only root can use the site is for root's sites without a group, so it must
  // not appear here.
  EXPECT_EQ(made.errors.find("only root"), std::string::npos) << made.errors;
  gid_t gid = getgrnam(group.c_str())->gr_gid;
  // The leading 2 is the setgid bit: files created in such a directory take its group, whichever
  // member creates them. --readable opens the job directory and the job file to others, but not
  // the logs or the user files.
  const std::pair<const char*, mode_t> modes[] = {
      {"f/jobs", 02775},
      {"f/logs", 02770},
      {"f/users", 02750},
      {"f/jobs/tarvelin.job", 0664},
      {"f/users/tarvelin.uid", 0640},  // never others' bits
  };
  for (const auto& [path, mode] : modes) {
    struct stat st;
    ASSERT_EQ(stat(Site(path).c_str(), &st), 0) << path;
    // The mask removes the file type and keeps the setgid bit along with the permissions.
    EXPECT_EQ(st.st_mode & 07777, mode) << path;
    EXPECT_EQ(st.st_gid, gid) << path;
  }

  std::string drives = ReadHostFile(Site("drives"));
  drives.pop_back();
  // The first user comes again after the second, so that both orders are covered: each books into
  // a log that the other was the last to write.
  for (const TestUser& user : {ann, bob, ann}) {
    std::string own = scratch.path() + "/t-" + user.name;
    fs::create_directories(own);
    std::string record = own + "/TARVELIN.TMP";
    WriteHostFile(record, "\xFE Tarvelin\r\n-\r\nUser Name=" + user.name +
                              "\r\nJob Description=House\r\nJob#=123  \r\nSub#=2  \r\n"
                              "File Selected=house.dwg\r\nStarting Time=00:00:00\r\n");
    // The test process created these, so they are handed to the user, who must read the record and
    // remove it. The modes set below close them to everyone else.
    for (const std::string& file : {own, record}) {
      ASSERT_EQ(chown(file.c_str(), user.uid, user.gid), 0);
    }
    ASSERT_EQ(chmod(own.c_str(), 0700), 0);
    ASSERT_EQ(chmod(record.c_str(), 0600), 0);
    std::string korvash = Site("c/tarvelin/korvash");
    if (!CanRun(user, korvash)) GTEST_SKIP() << user.name << " cannot reach " << korvash;
    std::string env = "TARVELIN_DRIVES=" + drives + ";T=" + own;
    // The function runs as the given user with umask 022. Its return value counts only if execve
    // fails, since a successful execve does not return; 127 then fails the check for 0.
    int status = AsUser(user, 022, [&] {
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      char* argv[] = {korvash.data(), const_cast<char*>("/stop"), nullptr};
      // The program gets the drives and nothing else from the environment, so settings of the
      // test's own environment cannot influence it.
      char* envp[] = {env.data(), nullptr};
      execve(argv[0], argv, envp);
      return 127;
    });
    EXPECT_EQ(status, 0) << user.name;
    // The record must be gone after booking, or the same session could be booked again.
    EXPECT_FALSE(fs::exists(record)) << user.name;
  }
  struct stat log;
  ASSERT_EQ(stat(Site("f/logs/123.LOG").c_str(), &log), 0);
  // A new file under umask 022 normally gets 0644, which would keep the second user from writing.
  // The mode 0660 shows that the program sets the group's permission itself.
  EXPECT_EQ(log.st_mode & 07777, 0660u);
  EXPECT_EQ(log.st_gid, gid);
  EXPECT_EQ(log.st_size, 5 * 80);  // the header and the one line that all three booked into
}

// Runs the real tool as user, with input on its standard input.
ToolRun RunToolAs(const TempDir& scratch, const TestUser& user, std::vector<std::string> args,
                  const std::string& input, std::string drives) {
  std::string in = scratch.path() + "/in", out = scratch.path() + "/out",
              err = scratch.path() + "/err";
  WriteHostFile(in, input);
  // The files are created by the test process, then opened to everyone, because the other user's
  // process has to open them by itself. That is why it needs no O_CREAT further down.
  for (const std::string& file : {in, out, err}) {
    if (!fs::exists(file)) WriteHostFile(file, "");
    chmod(file.c_str(), 0666);
  }
  std::string tool = ReachableProgram(user, TARVELIN_SITE, scratch.path());
  // Where the user can reach no copy of the tool, the result looks like a failed start and carries
  // the reason in its error text, so the caller's checks print it.
  if (tool.empty()) return {127, "", user.name + " can reach no copy of " + TARVELIN_SITE};
  args.insert(args.begin(), tool);
  ToolRun run;
  run.status = AsUser(user, 022, [&] {
    // Opened inside the function, and so with the user's own permissions, before the tool starts.
    // Truncating removes the output of the run before.
    const std::pair<const std::string*, int> redirections[] = {{&in, 0}, {&out, 1}, {&err, 2}};
    for (const auto& [file, fd] : redirections) {
      int opened = open(file->c_str(), fd == 0 ? O_RDONLY : O_WRONLY | O_TRUNC);
      dup2(opened, fd);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The string is the complete entry, the variable's name included, and the whole environment of
    // the tool.
    char* envp[] = {drives.data(), nullptr};
    execve(argv[0], argv.data(), envp);
    return 127;
  });
  run.output = ReadHostFile(out);
  run.errors = ReadHostFile(err);
  return run;
}

// Owner, group and permission bits are compared as one value, so a single check covers a rewrite
// that changes just one of them.
struct Ownership {
  uid_t owner;
  gid_t group;
  mode_t mode;
  bool operator==(const Ownership&) const = default;
};

Ownership OwnershipOf(const std::string& path) {
  // The structure starts zeroed: if stat fails, the check reports it and the result has mode 0,
  // which matches none of the expected values. A fatal assertion is not possible in a function
  // that returns a value.
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

// Of the group's members only the administrator's account changes the user file: another
// member's site tool is refused and leaves it as it was; root's rewrite keeps it the
// administrator's; and a site laid out before, its user file the group's to write, is given to
// the administrator by init --force.
TEST_F(SiteInit, WithAGroupTheUserFileIsTheAdministratorsAlone) {
  std::string unavailable = TestUsers::Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  TestUsers users;
  std::string group = users.AddGroup();
  TestUser ann = users.Add(group), bob = users.Add(group);
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  gid_t gid = getgrnam(group.c_str())->gr_gid;

  // With a group and security on, the user file needs an owner of its own, so init refuses to go
  // on without one and makes no directory at all.
  ToolRun ownerless =
      RunTool(scratch, {"init", Site(), "--group", group, "--admin", "Chief"}, "s3cret\n");
  EXPECT_EQ(ownerless.status, 1);
  EXPECT_NE(ownerless.errors.find("init --group needs --owner ACCOUNT"), std::string::npos)
      << ownerless.errors;
  EXPECT_FALSE(fs::exists(Site()));

  ASSERT_EQ(
      RunTool(scratch, {"init", Site(), "--group", group, "--owner", ann.name, "--admin", "Chief"},
              "s3cret\n")
          .status,
      0);
  std::string userDir = Site("f/users"), file = Site("f/users/tarvelin.uid");
  // The members may read the user file, which their programs need, but only the owner may write
  // it.
  const Ownership administrators{ann.uid, gid, 0640};
  EXPECT_EQ(OwnershipOf(userDir), (Ownership{ann.uid, gid, 02750}));
  EXPECT_EQ(OwnershipOf(file), administrators);
  std::string config = Site("c/tarvelin/tarvelin.cfg");
  std::string drives = ReadHostFile(Site("drives"));
  // Drops the closing line break and puts the variable's name in front, giving an entry that can
  // be passed on as it is.
  drives = "TARVELIN_DRIVES=" + drives.substr(0, drives.size() - 1);
  std::string before = ReadHostFile(file);
  std::string refusal = "Only " + ann.name + " may change the user file";

  // The other member, even where the directory would let him write (as it did before).
  for (mode_t directoryMode : {02750, 02770}) {
    // In the first round the permissions alone already keep the other member out. In the second
    // both the directory and the file are his to write, so the refusal can come only from the
    // tool's own look at the owner.
    ASSERT_EQ(chmod(userDir.c_str(), directoryMode), 0);
    ASSERT_EQ(chmod(file.c_str(), directoryMode == 02770 ? 0660 : 0640), 0);
    // Both ways of changing the file are tried: creating it anew with --force and setting the
    // administrator's password.
    const std::vector<std::string> attacks[] = {
        {"create-user-file", "X", "--force", "--config", config},
        {"admin-password", "--config", config},
    };
    for (const std::vector<std::string>& attack : attacks) {
      ToolRun refused = RunToolAs(scratch, bob, attack, "pw\n", drives);
      EXPECT_EQ(refused.status, 1) << attack[0];
      EXPECT_NE(refused.errors.find(refusal), std::string::npos) << refused.errors;
      EXPECT_EQ(ReadHostFile(file), before) << attack[0];
    }
  }
  // Puts back the modes that init had set, so the runs that follow are judged from the regular
  // state.
  ASSERT_EQ(chmod(userDir.c_str(), 02750), 0);
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);

  ToolRun own = RunToolAs(scratch, ann, {"admin-password", "--config", config}, "n3w\n", drives);
  EXPECT_EQ(own.status, 0) << own.errors;
  // The changed contents show that the password was really written; the check after it shows that
  // owner, group and mode survived the rewrite.
  EXPECT_NE(ReadHostFile(file), before);
  EXPECT_EQ(OwnershipOf(file), administrators);

  ToolRun byRoot = RunProgram(
      scratch, {TARVELIN_SITE, "create-user-file", "Boss", "--force", "--config", config}, "b0ss\n",
      {drives});
  EXPECT_EQ(byRoot.status, 0) << byRoot.errors;
  // A file newly created by root would belong to root, and the administrator could then no longer
  // change it. The tool has to carry the earlier owner over, and must leave no temporary file
  // beside it.
  EXPECT_EQ(OwnershipOf(file), administrators);
  EXPECT_FALSE(fs::exists(Site("f/users/userid.tmp")));

  // Laid out before: the directory and the file the group's to write, and root's.
  ASSERT_EQ(chown(userDir.c_str(), 0, gid), 0);
  ASSERT_EQ(chmod(userDir.c_str(), 02770), 0);
  ASSERT_EQ(chown(file.c_str(), 0, gid), 0);
  ASSERT_EQ(chmod(file.c_str(), 0660), 0);
  // Takes neither an administrator's name nor a password, since the user file exists; what this
  // run has to change is its owner and mode, and those of its directory.
  ToolRun forced =
      RunTool(scratch, {"init", Site(), "--force", "--group", group, "--owner", ann.name});
  ASSERT_EQ(forced.status, 0) << forced.errors;
  EXPECT_EQ(OwnershipOf(userDir), (Ownership{ann.uid, gid, 02750}));
  EXPECT_EQ(OwnershipOf(file), administrators);
}

// A user outside the group cannot give it the site: init says so and leaves nothing behind.
TEST_F(SiteInit, AGroupThatTheUserIsNotInFailsAndLeavesNothing) {
  std::string unavailable = TestUsers::Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  TestUsers users;
  std::string group = users.AddGroup();
  // Added without the group, so the system will not let this account give files to it.
  TestUser outsider = users.Add();
  // The outsider has to create both the site and the file for the errors in here himself, so the
  // directory must be his to write. Otherwise init would fail for another reason than the group.
  ASSERT_EQ(chmod(scratch.path().c_str(), 0777), 0);
  std::string tool = ReachableProgram(outsider, TARVELIN_SITE, scratch.path());
  if (tool.empty()) GTEST_SKIP() << outsider.name << " can reach no copy of " << TARVELIN_SITE;
  std::string site = Site(), errors = scratch.path() + "/errors";
  int status = AsUser(outsider, 022, [&] {
    int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(file, 2);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    std::vector<std::string> args = {tool, "init", site, "--security", "off", "--group", group};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    char* envp[] = {nullptr};
    execve(argv[0], argv.data(), envp);
    return 127;
  });
  EXPECT_EQ(status, 1);
  // The message must name the group as the reason, since status 1 alone could also come from
  // another failure.
  EXPECT_NE(ReadHostFile(errors).find("to the group"), std::string::npos) << ReadHostFile(errors);
  // The group can be set only on something that has been made, so a missing directory shows that
  // init took its work back.
  EXPECT_FALSE(fs::exists(site));
}

}  // namespace
