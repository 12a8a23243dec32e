// The site tool's user-file commands, run as the administrator runs them.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <filesystem>
#include <thread>

#include "files/user_file.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/site_builder.h"
#include "tests/users/user_site.h"

namespace {

// status is the exit code, or -1 when a signal ended the tool; standard output and standard error
// are kept apart so that a test can compare either one exactly.
struct ToolRun {
  int status;
  std::string output, errors;
};

// Runs the tool with input on standard input (not a terminal) in the test drives' environment.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& input) {
  // The three streams are files in a directory that goes away on return, after both outputs have
  // been read into the result. With files instead of pipes the tool can write any amount while the
  // parent does nothing but wait.
  TempDir io;
  WriteHostFile(io.path() + "/in", input);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(open((io.path() + "/in").c_str(), O_RDONLY), STDIN_FILENO);
    dup2(open((io.path() + "/out").c_str(), O_WRONLY | O_CREAT, 0600), STDOUT_FILENO);
    dup2(open((io.path() + "/err").c_str(), O_WRONLY | O_CREAT, 0600), STDERR_FILENO);
    // The pointers borrow the strings of program and args, which outlive the execv; the null
    // pointer ends the list as execv requires.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves without running the test program's own exit
    // handlers in the forked copy, and the caller sees status 127.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(io.path() + "/out"),
          ReadHostFile(io.path() + "/err")};
}

// A site on the test drives: the programs' directory C:\TARVELIN with tarvelin.cfg and a copy
// of the tool, the user directory C:\USERS.
class SiteToolTest : public UserSite {
 protected:
  void SetUp() override {
    UserSite::SetUp();
    site_->Directories({"c/tarvelin"});
    // The runs without --config take their settings from the tarvelin.cfg in this directory, so
    // the tool is run from here and not from where it was built.
    site_->Install(SITE_TOOL, "c/tarvelin", "tarvelin-site");
    Config("userid=c:\\users\r\n");
  }
  std::string ProgramDir() const { return Host("c/tarvelin"); }
  std::string Tool() const { return ProgramDir() + "/tarvelin-site"; }
  std::string ConfigPath() const { return ProgramDir() + "/tarvelin.cfg"; }
  void Config(const std::string& lines) const { WriteHostFile(ConfigPath(), lines); }
  ToolRun Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return RunTool(Tool(), args, input);
  }
  // Logs in by two calls that share line: the first looks up the name without a password, the
  // second passes an empty name with that line and the password. Success needs both notFound false
  // and a defaultEntryLogin of 2. The test's settings must hold the same scramble key as the file.
  bool LogsIn(const std::string& name, const std::string& password) const {
    int16_t line = 0, defaultEntryLogin = 0;
    bool notFound = true;
    FindUser(settings, name, line, "", notFound, defaultEntryLogin);
    if (notFound) return false;
    FindUser(settings, "", line, password, notFound, defaultEntryLogin);
    return !notFound && defaultEntryLogin == 2;
  }
};

TEST_F(SiteToolTest, CreatesAUserFileThatTheLogInAccepts) {
  ToolRun run = Run({"create-user-file", "Site Admin"}, "Top Secret\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "Created c:\\users\\tarvelin.uid with the administrator Site Admin.\n");
  // The file holds name and password in lower case, while the message above keeps the name as it
  // was typed.
  EXPECT_EQ(ReadHostFile(HostFile()), UserFileBytes({{"site admin", "top secret"}}));
  EXPECT_TRUE(LogsIn("SITE ADMIN", "top secret"));
  EXPECT_FALSE(HostFileExists(HostTemp()));
}

TEST_F(SiteToolTest, ReplacesAnExistingUserFileOnlyWhenForced) {
  Write({{"admin", "old"}, {"bob", "secret"}});
  std::string before = ReadHostFile(HostFile());
  ToolRun refused = Run({"create-user-file", "root"}, "pw\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "tarvelin-site: c:\\users\\tarvelin.uid exists; --force replaces it\n");
  // The raw bytes are compared, so even a rewrite with the same users in other bytes would show.
  EXPECT_EQ(ReadHostFile(HostFile()), before);
  ASSERT_EQ(Run({"create-user-file", "--force", "root"}, "pw\n").status, 0);
  // The forced run starts a new file: bob is gone along with the old administrator.
  EXPECT_EQ(Read(), (PlainUsers{{"root", "pw"}}));
}

// A user file made elsewhere while the tool waits for the password is not replaced either.
TEST_F(SiteToolTest, AUserFileMadeWhileThePasswordIsAskedIsKept) {
  // A pipe, unlike RunTool's input file, can leave the tool waiting for its password until the
  // test chooses to send it.
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  std::string tool = Tool();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(input[0], STDIN_FILENO);
    // Without this the child would hold a write end itself, and the parent's close would not end
    // its input.
    close(input[1]);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    dup2(quiet, STDOUT_FILENO);
    execl(tool.c_str(), tool.c_str(), "create-user-file", "root", nullptr);
    _exit(127);
  }
  close(input[0]);
  // Past the first look, the tool sleeps reading the password.
  auto asleep = [&] {
    // Both conditions are needed: until the exec the child is still a copy of the test program,
    // which may sleep too, and only the exe link tells them apart. In stat the state letter
    // follows the command name in parentheses, so ") S " means sleeping. The error code makes a
    // link that cannot be read an empty path instead of an exception.
    std::error_code error;
    std::string stat = ReadHostFile("/proc/" + std::to_string(pid) + "/stat");
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) ==
               std::filesystem::path(tool) &&
           stat.find(") S ") != std::string::npos;
  };
  // The wait is bounded, so a tool that never falls asleep cannot hang the test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!asleep() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The file appears after the tool's first look and before the password arrives, so only a second
  // check when the tool writes can keep it.
  Write({{"admin", "old"}, {"bob", "secret"}});
  std::string made = ReadHostFile(HostFile());
  ASSERT_EQ(write(input[1], "pw\n", 3), 3);
  close(input[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(ReadHostFile(HostFile()), made);
}

TEST_F(SiteToolTest, AdminPasswordReplacesOnlyLineOnesPassword) {
  Write({{"Admin", "old"}, {"bob", "secret"}});
  // The part from byte 42 on, which the test takes as bob's, is compared raw, as Read() would not
  // show a record written anew in other bytes.
  std::string bob = ReadHostFile(HostFile()).substr(42);
  // The line ends with CR LF here, and neither character may become part of the password.
  ToolRun run = Run({"admin-password"}, "New One\r\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(Read(), (PlainUsers{{"admin", "new one"}, {"bob", "secret"}}));
  EXPECT_EQ(ReadHostFile(HostFile()).substr(42), bob);
  EXPECT_TRUE(LogsIn("admin", "NEW ONE"));
}

TEST_F(SiteToolTest, UsesTheScrambleKeyAndAConfigurationNamedByOption) {
  std::filesystem::create_directories(Host("f/other"));
  std::string other = Host("f/other/tarvelin.cfg");
  // This userid= ends with a backslash and the fixture's does not; both have to lead to the same
  // user file. The configuration beside the tool has no scramble=, so a run that used it would
  // leave a file that Read() could not match below.
  WriteHostFile(other, "userid=c:\\users\\\r\nscramble=QWERTYUI\r\n");
  ASSERT_EQ(Run({"create-user-file", "admin", "--config", other}, "pw\n").status, 0);
  // The key is in capitals in the file and in small letters here, and the two must scramble alike
  // for Read() to give the plain users.
  settings.scrambleKey = "qwertyui";
  EXPECT_EQ(Read(), (PlainUsers{{"admin", "pw"}}));
  EXPECT_TRUE(LogsIn("admin", "pw"));
  // The option's value after "=" as well, and the option before the operand.
  ASSERT_EQ(Run({"admin-password", "--config=" + other}, "new\n").status, 0);
  ASSERT_EQ(Run({"create-user-file", "--force", "--config=" + other, "chief"}, "pw2\n").status, 0);
  EXPECT_EQ(Read(), (PlainUsers{{"chief", "pw2"}}));
}

TEST_F(SiteToolTest, RefusesWhatTheLogInCouldNotTake) {
  Write({{"admin", "old"}});
  std::string before = ReadHostFile(HostFile());
  // An empty config stands for the usual userid= line, and error is a part of the message, not the
  // whole. Status 2 marks a wrong command line, 1 a run that failed on its password or
  // configuration.
  struct Case {
    std::vector<std::string> args;
    std::string config, input;
    int status;
    std::string error;
  };
  // With --force the existing user file cannot be what stops a case, which would give status 1 for
  // the wrong reason.
  const std::string forced = "--force";
  const Case cases[] = {
      {{"create-user-file"}, "", "pw\n", 2, "create-user-file takes the administrator's name"},
      {{"create-user-file", forced, std::string(21, 'a')}, "", "pw\n", 2, "1 to 20 characters"},
      {{"create-user-file", forced, "   "}, "", "pw\n", 2, "1 to 20 characters"},
      {{"create-user-file", forced, "admin"}, "", "   \n", 1, "a password is 1 to 20"},
      {{"create-user-file", forced, "admin"}, "", "", 1, "no password on standard input"},
      {{"create-user-file", forced, "admin"}, "", "p\xe4ss\n", 1, "a password is 1 to 20"},
      {{"create-user-file", forced, "admin"},
       "log=c:\\\r\n",
       "pw\n",
       1,
       "Cannot find userid= setting within C:\\TARVELIN\\tarvelin.cfg"},
      {{"create-user-file", forced, "admin"},
       "userid=c:\\nowhere\r\n",
       "pw\n",
       1,
       "Cannot find subdirectory c:\\nowhere"},
      {{"create-user-file", forced, "admin"},
       "userid=c:\\users\r\nscramble=short\r\n",
       "pw\n",
       1,
       "Invalid scramble= setting"},
      {{"admin-password", "admin"}, "", "pw\n", 2, "admin-password takes no name"},
      {{"admin-password", "--config"}, "", "pw\n", 2, "--config needs a file"},
      {{"admin-password", "--quiet"}, "", "pw\n", 2, "unknown option '--quiet'"},
      {{"rename-user"}, "", "pw\n", 2, "unknown command 'rename-user'"},
  };
  for (const Case& c : cases) {
    // Written anew for each case, so that no case runs with the configuration of the one before.
    Config(c.config.empty() ? "userid=c:\\users\r\n" : c.config);
    ToolRun run = Run(c.args, c.input);
    EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.error;
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    EXPECT_EQ(ReadHostFile(HostFile()), before);
  }
  // admin-password changes an existing file and does not make one, so the last check needs the
  // file gone.
  std::filesystem::remove(HostFile());
  ToolRun missing = Run({"admin-password"}, "pw\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("does not exist; create-user-file makes it"), std::string::npos);
}

// On a terminal the password is asked twice and never shown.
TEST_F(SiteToolTest, OnATerminalThePasswordIsAskedTwiceWithoutEcho) {
  TmuxSession::Options options;
  // TARVELIN_DRIVES must be set by now, since the string is built straight from what getenv gives.
  options.environment = {"TARVELIN_DRIVES=" + std::string(getenv("TARVELIN_DRIVES"))};
  {
    TmuxSession terminal({Tool(), "create-user-file", "admin"}, options);
    // Each prompt is awaited before typing, because keys sent while the terminal still echoes
    // would show on the screen and fail the check below.
    ASSERT_TRUE(terminal.WaitForText("Password for Admin: "));
    terminal.SendText("hidden pw");
    terminal.SendKeys({"Enter"});
    ASSERT_TRUE(terminal.WaitForText("Type it again: "));
    terminal.SendText("hidden pw");
    terminal.SendKeys({"Enter"});
    ASSERT_EQ(terminal.WaitForExit(), 0);
    for (const std::string& line : terminal.Lines()) {
      EXPECT_EQ(line.find("hidden"), std::string::npos) << line;
    }
    // The terminal's modes must be back as they were, or the user's shell would stay without echo.
    EXPECT_EQ(terminal.ModesAfter(), terminal.ModesBefore());
  }
  EXPECT_TRUE(LogsIn("admin", "hidden pw"));
  TmuxSession terminal({Tool(), "admin-password"}, options);
  ASSERT_TRUE(terminal.WaitForText("New password of the administrator: "));
  terminal.SendText("one");
  terminal.SendKeys({"Enter"});
  ASSERT_TRUE(terminal.WaitForText("Type it again: "));
  terminal.SendText("two");
  terminal.SendKeys({"Enter"});
  EXPECT_EQ(terminal.WaitForExit(), 1);
  EXPECT_TRUE(terminal.WaitForText("tarvelin-site: the two passwords differ"));
  EXPECT_TRUE(LogsIn("admin", "hidden pw"));
  // Input ended at either prompt: nothing is changed, and the tool says why.
  for (int typed : {0, 1}) {
    // With typed 0 the input ends at the first prompt, with 1 at the second, after one password
    // has been taken.
    TmuxSession ended({Tool(), "admin-password"}, options);
    ASSERT_TRUE(ended.WaitForText("New password of the administrator: "));
    if (typed == 1) {
      ended.SendText("one");
      ended.SendKeys({"Enter"});
      ASSERT_TRUE(ended.WaitForText("Type it again: "));
    }
    ended.SendKeys({"C-d"});
    EXPECT_EQ(ended.WaitForExit(), 1);
    EXPECT_TRUE(ended.WaitForText("tarvelin-site: no password given")) << typed;
    EXPECT_EQ(ended.ModesAfter(), ended.ModesBefore());
  }
  // An interrupt (Ctrl-C) at the hidden prompt ends the tool with its echo given back.
  TmuxSession interrupted({Tool(), "admin-password"}, options);
  ASSERT_TRUE(interrupted.WaitForText("New password of the administrator: "));
  // kill with a pid of 0 or below would signal a whole group of processes, so the pid is checked
  // first.
  ASSERT_GT(interrupted.ProgramPid(), 0);
  kill(interrupted.ProgramPid(), SIGINT);
  // The shell's convention for a program ended by a signal: SIGINT is 2, so 130.
  EXPECT_EQ(interrupted.WaitForExit(), 128 + SIGINT);
  EXPECT_EQ(interrupted.ModesAfter(), interrupted.ModesBefore());
  EXPECT_TRUE(LogsIn("admin", "hidden pw"));
}

}  // namespace
