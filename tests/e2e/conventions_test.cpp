// What every program does with --help, --version and options it does not know, and the
// full-screen programs with standard input or output that is no terminal.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_site.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string output, errors;
};

struct Program {
  const char* name;
  const char* path;
};

const Program kOptionPrograms[] = {
    {"tarvelin", TARVELIN_PROGRAM},  {"tarvelin-session", SESSION_PROGRAM},
    {"tarvelin-site", SITE_PROGRAM}, {"tarvelin-report", REPORT_PROGRAM},
    {"tarvelin-demo", DEMO_PROGRAM},
};

// Runs argv in a scratch directory. Standard input and output are files (input empty), or a
// pseudo-terminal each where asked; standard error is always a file.
ProgramRun RunIn(const TempDir& scratch, const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment, bool inputTerminal = false,
                 bool outputTerminal = false) {
  int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return {};
  std::string side = ptsname(terminal);
  std::string out = scratch.path() + "/out", err = scratch.path() + "/err";
  pid_t pid = fork();
  if (pid == 0) {
    int screen = open(side.c_str(), O_RDWR | O_NOCTTY);
    int in = inputTerminal ? screen : open("/dev/null", O_RDONLY);
    int output = outputTerminal ? screen : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    std::vector<char*> args, env;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    args.push_back(nullptr);
    env.push_back(nullptr);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  std::string shown;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int waitStatus = 0;
  while (waitpid(pid, &waitStatus, WNOHANG) == 0) {
    char buffer[4096];
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &waitStatus, 0);
      close(terminal);
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  close(terminal);
  ProgramRun run;
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  run.output = outputTerminal ? shown : (HostFileExists(out) ? ReadHostFile(out) : "");
  run.errors = ReadHostFile(err);
  return run;
}

std::vector<std::string> Environment(const TempDir& scratch) {
  return {"PATH=/usr/bin:/bin", "TERM=xterm", "HOME=" + scratch.path(),
          "TARVELIN_DRIVES=C=" + scratch.path()};
}

TEST(Conventions, HelpVersionAndUnknownOptions) {
  TempDir scratch;
  for (const Program& program : kOptionPrograms) {
    SCOPED_TRACE(program.name);
    for (const char* form : {"--help", "-h"}) {
      ProgramRun help = RunIn(scratch, {program.path, form}, Environment(scratch));
      EXPECT_EQ(help.status, 0) << form;
      EXPECT_TRUE(help.output.starts_with("Usage: ") || help.output.starts_with("usage: "))
          << help.output;
      EXPECT_NE(help.output.find(program.name), std::string::npos) << help.output;
      EXPECT_EQ(help.errors, "");
    }

    ProgramRun version = RunIn(scratch, {program.path, "--version"}, Environment(scratch));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string(program.name) + " 1.80\n");

    // Unknown, abbreviated, or given a value it does not take, or an operand where none is
    // taken: refused in two lines, and nothing done.
    const std::pair<const char*, const char*> wrong[] = {
        {"--frobnicate", "unknown option '--frobnicate'"},
        {"--hel", "unknown option '--hel'"},
        {"--version=2", "--version takes no value"},
        {"-x", "unknown option '-x'"},
    };
    for (const auto& [word, message] : wrong) {
      ProgramRun refused = RunIn(scratch, {program.path, word}, Environment(scratch));
      EXPECT_EQ(refused.status, 2) << word;
      EXPECT_EQ(refused.errors, std::string(program.name) + ": " + message + "\nTry '" +
                                    program.name + " --help' for more information.\n");
      EXPECT_EQ(refused.output, "") << word;
    }
    if (std::string_view(program.name) != "tarvelin-site") {
      ProgramRun operand = RunIn(scratch, {program.path, "house"}, Environment(scratch));
      EXPECT_EQ(operand.status, 2);
      EXPECT_EQ(operand.errors, std::string(program.name) + ": unexpected operand 'house'\nTry '" +
                                    program.name + " --help' for more information.\n");
    }
  }
}

TEST(Conventions, OtherFormsOfHelp) {
  TempDir scratch;
  const std::vector<std::string> forms[] = {
      {SITE_PROGRAM, "init", "--help"},
      {SITE_PROGRAM, "create-user-file", "--help"},
      {SITE_PROGRAM, "check", "-h"},
      {REPORT_PROGRAM, "-h"},
  };
  for (const std::vector<std::string>& words : forms) {
    ProgramRun help = RunIn(scratch, words, Environment(scratch));
    EXPECT_EQ(help.status, 0) << words[1];
    EXPECT_NE(help.output.find("sage: "), std::string::npos) << words[1];
  }
  // A site tool without a command shows the usage as a refusal; one it does not know is named.
  ProgramRun bare = RunIn(scratch, {SITE_PROGRAM}, Environment(scratch));
  EXPECT_EQ(bare.status, 2);
  EXPECT_TRUE(bare.errors.starts_with("usage: tarvelin-site")) << bare.errors;
  ProgramRun unknown = RunIn(scratch, {SITE_PROGRAM, "rename-user"}, Environment(scratch));
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.errors,
            "tarvelin-site: unknown command 'rename-user'\n"
            "Try 'tarvelin-site --help' for more information.\n");
  // The report names what is wrong, without its whole usage.
  ProgramRun wrongKey = RunIn(scratch, {REPORT_PROGRAM, "--by", "colour"}, Environment(scratch));
  EXPECT_EQ(wrongKey.status, 2);
  EXPECT_EQ(wrongKey.errors,
            "tarvelin-report: unknown key for --by: colour\n"
            "Try 'tarvelin-report --help' for more information.\n");
}

// The logger takes only the exact words; every other word keeps its meaning in the command
// tail, where only stop, lunch and restart do anything.
TEST(Conventions, TheLoggerTakesOnlyTheExactWords) {
  TempDir scratch;
  ProgramRun help = RunIn(scratch, {KORVASH_PROGRAM, "--help"}, Environment(scratch));
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: korvash")) << help.output;
  ProgramRun version = RunIn(scratch, {KORVASH_PROGRAM, "--version"}, Environment(scratch));
  EXPECT_EQ(version.output, "korvash 1.80\n");
  // korvash lies on no configured site here: each of these words reads the configuration, and
  // fails for want of it, as a booking does.
  for (const char* word : {"--HELP", "--help=1", "--frobnicate", "/stop", "stop", "-stop"}) {
    ProgramRun run = RunIn(scratch, {KORVASH_PROGRAM, word}, Environment(scratch));
    EXPECT_EQ(run.status, 1) << word;
    EXPECT_EQ(run.output.find("Usage"), std::string::npos) << word;
  }
  ProgramRun twoWords = RunIn(scratch, {KORVASH_PROGRAM, "--help", "stop"}, Environment(scratch));
  EXPECT_EQ(twoWords.status, 1);
  EXPECT_EQ(twoWords.output.find("Usage"), std::string::npos);
}

TEST(Conventions, FullScreenProgramsRefuseWhatIsNoTerminal) {
  TempDir scratch;
  struct Case {
    bool inputTerminal, outputTerminal;
  };
  const Case cases[] = {{false, false}, {true, false}, {false, true}};
  for (const Program& program : {kOptionPrograms[0], kOptionPrograms[1]}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program.name) + " input " + (c.inputTerminal ? "tty" : "file") +
                   ", output " + (c.outputTerminal ? "tty" : "file"));
      ProgramRun run =
          RunIn(scratch, {program.path}, Environment(scratch), c.inputTerminal, c.outputTerminal);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.errors, std::string(program.name) +
                                ": standard input and standard output must be a terminal\n");
      EXPECT_EQ(run.output, "") << "nothing is drawn";
    }
  }
}

TEST(Conventions, AnUnknownTerminalIsNamed) {
  TempDir scratch;
  struct Case {
    const char* term;
    const char* named;
  };
  const Case cases[] = {{"TERM=no-such-terminal", "(TERM=no-such-terminal)"},
                        {"TERM=", "(TERM is not set)"}};
  for (const Case& c : cases) {
    std::vector<std::string> environment = Environment(scratch);
    environment[1] = c.term;
    // A terminal type that terminfo does not know leaves ncurses' own start-up memory behind.
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    ProgramRun run = RunIn(scratch, {TARVELIN_PROGRAM}, environment, true, true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, std::string("tarvelin: the terminal cannot be used ") + c.named + "\n");
  }
}

}  // namespace
