// tarvelin-cad-open as a process on a small site: it maps the batch line's DOS names to host
// files and becomes the site's command, here a recorder that notes its arguments one per line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "files/launch_files_chosen.h"
#include "tests/support/temp_site.h"
#include "tests/support/test_users.h"

namespace {

using Lines = std::vector<std::string>;

// Drive C: the adapter as C:\ACAD\acad.exe beside its command file, the launcher's
// configuration in C:\TARVELIN, the temporary directory C:\TMP, the job directory C:\JOBS\H2
// (the DOS current directory) and prototypes in C:\PROTOS; drive F: another job directory.
class CadOpen : public ::testing::Test {
 public:
  void SetUp() override {
    // Parents come before their children, since create_directory makes one level only.
    for (const char* dir : {"c", "c/acad", "c/tarvelin", "c/tmp", "c/jobs", "c/jobs/h2", "c/protos",
                            "f", "f/proj", "bin", "state"}) {
      std::filesystem::create_directory(Host(dir));
    }
    std::filesystem::copy_file(TARVELIN_CAD_OPEN, Host("c/acad/acad.exe"));
    // Both placeholders are present, and one without a value drops out: a run with a drawing and
    // no script to hand on gives "--open" and the drawing.
    Command(Host("bin/cad") + " --open %f %s\n");
    Write("bin/cad",
          "#!/bin/sh\n"
          "printf '%s\\n' \"$@\" > \"$RECORD\"\n"
          "echo 'output of the CAD program'\n"
          "echo 'warnings of the CAD program' >&2\n");
    chmod(Host("bin/cad").c_str(), 0755);
    // A name without an extension gets the first one listed: "house" means HOUSE.DXF, while
    // House.dwg has to be asked for as "house.dwg".
    Write("c/tarvelin/tarvelin.cfg", "drawing=dxf,dwg\r\n");
    Write("c/jobs/h2/HOUSE.DXF", "house drawing");
    Write("c/jobs/h2/House.dwg", "old house drawing");
    Write("c/jobs/h2/Plot.scr", "zoom e\r\n");
    Write("c/protos/PROTO.DXF", "prototype drawing");
    Write("c/protos/OLD.DWG", "old prototype");
    // Makes C the current drive and \JOBS\H2 its directory, so that a bare "house" means
    // C:\JOBS\H2\HOUSE.
    Write("state-file", "current=C\nC=\\JOBS\\H2\n");
    Write("c/tmp/TARVELIN.TMP", "session record");
  }

  std::string Host(const std::string& relative) const { return root_.path() + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    WriteHostFile(Host(relative), bytes);
  }
  void Command(const std::string& line) const { Write("c/acad/tarvelin-cad-open.cfg", line); }
  // The launcher's script, a file of this user's that no one else may write.
  void Script(const std::string& line) const {
    Write("c/tmp/loadacad.scr", line + "\r\n");
    // Set outright so that no umask decides the mode: a script that the group may write is
    // refused.
    chmod(Host("c/tmp/loadacad.scr").c_str(), 0600);
  }

  struct Result {
    int status = -1;
    std::string terminal;  // what it wrote to its standard output and error
    Lines arguments;       // the CAD program's, or none when it never ran
  };
  // Starts the adapter as a child process in the job directory, waits for it and gathers its
  // status, its terminal output and what the recorder noted. A drives value that is not empty
  // replaces the usual C and F.
  Result Run(const std::vector<std::string>& arguments, const std::string& drives = "") const {
    std::string adapter = Host("c/acad/acad.exe");
    std::vector<std::string> argv = {adapter};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = {
        "TARVELIN_DRIVES=" + (drives.empty() ? "C=" + Host("c") + ";F=" + Host("f") : drives),
        "TARVELIN_DOS_STATE=" + Host("state-file"),
        "TARVELIN_CONFIG=C:\\TARVELIN\\tarvelin.cfg",
        "XDG_STATE_HOME=" + Host("state"),
        "RECORD=" + Host("record"),
        "PATH=/usr/bin:/bin"};
    // A record left by an earlier run would look like this run's; once it is gone, empty arguments
    // show that the CAD program was not started.
    std::filesystem::remove(Host("record"));
    std::string output = Host("terminal");
    pid_t pid = fork();
    if (pid == 0) {
      int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // With no input to read, neither the adapter nor the CAD program can wait for a key and hang
      // the test.
      int in = open("/dev/null", O_RDONLY);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      // The child's own failures, 125 here and 126 when execve fails, stay apart from the 2 and
      // 127 that the tests expect of the adapter.
      if (chdir(Host("c/jobs/h2").c_str()) != 0) _exit(125);
      // execve wants arrays of pointers that end in a null pointer. These point into the strings
      // of argv and env, which must not change any more.
      std::vector<char*> a, e;
      for (std::string& s : argv) a.push_back(s.data());
      for (std::string& s : env) e.push_back(s.data());
      a.push_back(nullptr);
      e.push_back(nullptr);
      // The environment is only the list above: nothing of the tester's own settings reaches the
      // adapter.
      execve(adapter.c_str(), a.data(), e.data());
      _exit(126);
    }
    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    Result result;
    // An end by a signal is shown as shells show it, so signal 9 gives 137 and cannot pass for an
    // exit status of 0 or 2.
    result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    result.terminal = ReadHostFile(output);
    if (HostFileExists(Host("record"))) {
      std::string record = ReadHostFile(Host("record"));
      // Counts on the newline that the recorder prints after each argument: "--open\n/a\n" gives
      // the words at 0 and 7 and ends at 10.
      for (size_t at = 0; at < record.size();) {
        size_t end = record.find('\n', at);
        result.arguments.push_back(record.substr(at, end - at));
        at = end + 1;
      }
    }
    return result;
  }
  // The path with its links resolved, for tests in which the adapter hands on a resolved path. The
  // file must exist, else canonical throws.
  std::string Real(const std::string& relative) const {
    return std::filesystem::canonical(Host(relative)).string();
  }
  std::string Log() const { return ReadHostFile(Host("state/tarvelin/cad-open.log")); }

  // GoogleTest makes a new fixture for each test, so what one test plants here does not reach the
  // next.
  TempDir root_;
};

// The drawing's word and the launcher's script. The script's line decides which drawing is opened:
// with "2 house.dwg" in it, House.dwg is opened although the first word says "house".
const std::vector<std::string> kLauncherScript = {"house", "c:\\tmp\\loadacad.scr"};

TEST_F(CadOpen, MapsWhatTheLauncherChoseToHostFiles) {
  struct Case {
    const char* what;
    const char* line;  // of the launcher's script; empty: the arguments alone say it
    std::vector<std::string> arguments;
    std::string drawing;  // relative host path, the CAD program's argument after --open
  };
  // In the script's line, 2 opens an existing drawing and 1 starts a new one, with a prototype
  // after "=" if it has one. When the new drawing's name is already taken, the standing file is
  // opened and the prototype is not copied over it.
  const Case cases[] = {
      {"a drawing, found ignoring case", "2 house", kLauncherScript, "c/jobs/h2/HOUSE.DXF"},
      {"a drawing of the other extension", "2 house.dwg", kLauncherScript, "c/jobs/h2/House.dwg"},
      {"a new drawing in another directory", "1 f:\\proj\\flat", kLauncherScript,
       "f/proj/FLAT.DXF"},
      {"a new drawing with an empty prototype", "1 flat=", kLauncherScript, "c/jobs/h2/FLAT.DXF"},
      {"a new drawing that exists already", "1 house=c:\\protos\\proto", kLauncherScript,
       "c/jobs/h2/HOUSE.DXF"},
  };
  for (const Case& c : cases) {
    Script(c.line);
    Result result = Run(c.arguments);
    EXPECT_EQ(result.status, 0) << c.what << result.terminal;
    // The launcher's script is read by the adapter and not handed on: %s drops out, and exactly
    // two arguments remain.
    EXPECT_EQ(result.arguments, (Lines{"--open", Host(c.drawing)})) << c.what;
    EXPECT_EQ(result.terminal, "") << c.what;
  }
  EXPECT_EQ(ReadHostFile(Host("c/jobs/h2/HOUSE.DXF")), "house drawing") << "never overwritten";
  EXPECT_FALSE(std::filesystem::exists(Host("f/proj/FLAT.DXF"))) << "the CAD program makes it";
}

TEST_F(CadOpen, NoDrawingAndTheUsersOwnScript) {
  EXPECT_EQ(Run({}).arguments, (Lines{"--open"}));
  // A script other than the launcher's goes to the CAD program through %s, found ignoring case as
  // Plot.scr. The word "plot" gives no argument.
  EXPECT_EQ(Run({"plot", "plot.scr"}).arguments, (Lines{"--open", Host("c/jobs/h2/Plot.scr")}));
  // With no %s in the command the script would be lost silently, so the run must be refused before
  // the program starts.
  Command(Host("bin/cad") + " %f\n");
  Result refused = Run({"plot", "plot.scr"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(refused.arguments.empty());
  EXPECT_NE(refused.terminal.find("has no %s: the script " + Host("c/jobs/h2/Plot.scr") +
                                  " cannot be handed to the CAD program"),
            std::string::npos)
      << refused.terminal;
}

TEST_F(CadOpen, ANewDrawingIsMadeFromItsPrototype) {
  struct Case {
    const char* line;
    const char* made;
    const char* bytes;
  };
  // The prototype's bytes must be in place under the new name. The extension comes from the new
  // name and not from the prototype: old.dwg fills WING.DXF.
  const Case cases[] = {
      {"1 f:\\proj\\flat=c:\\protos\\proto", "f/proj/FLAT.DXF", "prototype drawing"},
      {"1 wing=c:\\protos\\old.dwg", "c/jobs/h2/WING.DXF", "old prototype"},
  };
  for (const Case& c : cases) {
    Script(c.line);
    Result result = Run(kLauncherScript);
    EXPECT_EQ(result.status, 0) << c.line << result.terminal;
    EXPECT_EQ(result.arguments, (Lines{"--open", Host(c.made)})) << c.line;
    EXPECT_EQ(ReadHostFile(Host(c.made)), c.bytes) << c.line;
  }
}

TEST_F(CadOpen, RefusesWhatItMustNotOpenOrMake) {
  struct Case {
    const char* what;
    // Changes the site after the script is written and before the run; null where the script's
    // line alone makes the case.
    void (*plant)(const CadOpen& site);
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"a missing drawing", nullptr, "2 none", "the drawing C:\\JOBS\\H2\\NONE.DXF is not there"},
      {"a missing prototype", nullptr, "1 flat=c:\\protos\\none",
       "the prototype C:\\PROTOS\\NONE.DXF cannot be read (error 53)"},
      {"a prototype that is a link",
       [](const CadOpen& s) {
         std::filesystem::create_symlink(s.Host("c/jobs/h2/HOUSE.DXF"),
                                         s.Host("c/protos/LINK.DXF"));
       },
       "1 flat=c:\\protos\\link", "the prototype C:\\PROTOS\\LINK.DXF cannot be read (error 75)"},
      {"a script line of no known form", nullptr, "zoom e", "is none that the launcher writes"},
      {"a script that others may write",
       [](const CadOpen& s) { chmod(s.Host("c/tmp/loadacad.scr").c_str(), 0620); }, "2 house",
       "loadacad.scr refused: other accounts may write it"},
      {"a script that is a link",
       [](const CadOpen& s) {
         // The link leads to the same script, still this user's own with mode 0600, so that only
         // the link can be the reason for the refusal.
         std::filesystem::rename(s.Host("c/tmp/loadacad.scr"), s.Host("c/tmp/other.scr"));
         std::filesystem::create_symlink(s.Host("c/tmp/other.scr"), s.Host("c/tmp/loadacad.scr"));
       },
       "2 house", "loadacad.scr refused: it is a symbolic link"},
      {"no command", [](const CadOpen& s) { s.Command(" \t\n"); }, "2 house",
       "tarvelin-cad-open.cfg: its first line names no program"},
      {"no command file",
       [](const CadOpen& s) { std::filesystem::remove(s.Host("c/acad/tarvelin-cad-open.cfg")); },
       "2 house", "tarvelin-cad-open.cfg: it is not there"},
  };
  for (const Case& c : cases) {
    Script(c.line);
    if (c.plant != nullptr) c.plant(*this);
    Result result = Run(kLauncherScript);
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_TRUE(result.arguments.empty()) << c.what;
    EXPECT_NE(result.terminal.find(c.message), std::string::npos) << c.what << result.terminal;
    // FLAT.DXF is what the prototype cases would have made: a refused prototype must not leave an
    // empty or partial drawing behind.
    EXPECT_FALSE(std::filesystem::exists(Host("c/jobs/h2/FLAT.DXF"))) << c.what;
    // Removes a planted link itself, not its target; otherwise the next Script would write through
    // it. The command file is put back as well, because two of the cases blank or delete it.
    std::filesystem::remove(Host("c/tmp/loadacad.scr"));
    Command(Host("bin/cad") + " --open %f %s\n");
  }
}

// The launcher noted the host file when the user chose it; the name that the script line gives
// may meanwhile name another (here HOUSE.DXF, to tell the two apart).
TEST_F(CadOpen, TheChosenFileThatTheLauncherNotedIsOpened) {
  Write("c/jobs/h2/Ground floor.dxf", "long name");
  Script("2 house");
  // A note of the path alone, without the identity of the file.
  Write("c/tmp/loadacad.pth", Host("c/jobs/h2/Ground floor.dxf") + "\n");
  chmod(Host("c/tmp/loadacad.pth").c_str(), 0600);
  EXPECT_EQ(Run(kLauncherScript).arguments, (Lines{"--open", Host("c/jobs/h2/Ground floor.dxf")}));

  // An earlier session's note is not this one's: the name is mapped again.
  timeval earlier[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  // Sets access and modification time a minute back, before SetUp wrote this session's files.
  utimes(Host("c/tmp/loadacad.pth").c_str(), earlier);
  EXPECT_EQ(Run(kLauncherScript).arguments, (Lines{"--open", Host("c/jobs/h2/HOUSE.DXF")}));

  // Nor is one that others could have written, nor one of another extension.
  Write("c/tmp/loadacad.pth", Host("c/jobs/h2/Ground floor.dxf") + "\n");
  // The rewrite gave the note a fresh time again, so the mode is the only thing left to rule it
  // out.
  chmod(Host("c/tmp/loadacad.pth").c_str(), 0666);
  EXPECT_EQ(Run(kLauncherScript).arguments, (Lines{"--open", Host("c/jobs/h2/HOUSE.DXF")}));
  chmod(Host("c/tmp/loadacad.pth").c_str(), 0600);
  // The note is fresh and private again, but it names a .dxf while the script now asks for a .dwg.
  Script("2 house.dwg");
  EXPECT_EQ(Run(kLauncherScript).arguments, (Lines{"--open", Host("c/jobs/h2/House.dwg")}));
}

TEST_F(CadOpen, AHostPathIsOneArgumentAndTheOutputGoesToTheLog) {
  // Blanks, a command substitution, backquotes, a backslash and quotes: a shell that read this
  // path unquoted would split it or run touch.
  std::string odd = "f $(touch PWNED) `x` \\ 'y'";
  std::filesystem::create_directory(Host(odd));
  Write(odd + "/HOUSE.DXF", "house drawing");
  // Makes D current, at its root, so that "house" is looked up in the oddly named directory.
  Write("state-file", "current=D\nD=\\\n");
  Script("2 house");
  Result result = Run(kLauncherScript, "C=" + Host("c") + ";D=" + Host(odd));
  EXPECT_EQ(result.status, 0) << result.terminal;
  EXPECT_EQ(result.arguments, (Lines{"--open", Host(odd + "/HOUSE.DXF")}));
  // The job directory is the adapter's working directory, where a touch that ran would leave its
  // file.
  EXPECT_FALSE(std::filesystem::exists(Host("c/jobs/h2/PWNED")));
  EXPECT_FALSE(std::filesystem::exists(Host(odd + "/PWNED")));
  EXPECT_EQ(result.terminal, "");
  std::string log = Log();
  // The two lines stand next to each other, so standard output and standard error go to the same
  // log in the order written.
  EXPECT_NE(log.find("output of the CAD program\nwarnings of the CAD program\n"), std::string::npos)
      << log;
  struct stat st;
  ASSERT_EQ(stat(Host("state/tarvelin/cad-open.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CadOpen, AProgramThatCannotStartIsReported) {
  Command(Host("bin/none") + " %f\n");
  Script("2 house");
  Result result = Run(kLauncherScript);
  // 127 is also what shells give for a command that is not found. The message has to be on the
  // terminal, where the user sees it.
  EXPECT_EQ(result.status, 127);
  EXPECT_NE(result.terminal.find("cannot start " + Host("bin/none")), std::string::npos)
      << result.terminal;
}

// Links that another account planted in the job directory, or that lead the note of the chosen
// file away: nothing is opened or made through them, nothing of them reaches the CAD program.
TEST_F(CadOpen, LinksOutOfTheDriveOrNowhereAreNeverHandedOn) {
  // Lies beside the directories of C and F, so it belongs to no drive of the site.
  std::filesystem::create_directory(Host("outside"));
  Write("outside/secret.dxf", "someone's private drawing");
  std::filesystem::create_symlink(Host("outside/secret.dxf"), Host("c/jobs/h2/STOLEN.DXF"));
  // The target does not exist: creating GHOST.DXF by following the link would make
  // outside/none.dxf, which is checked for below.
  std::filesystem::create_symlink(Host("outside/none.dxf"), Host("c/jobs/h2/GHOST.DXF"));
  std::filesystem::create_symlink(Host("outside"), Host("c/jobs/h2/OUTDIR"));
  std::filesystem::create_symlink(Host("outside/secret.dxf"), Host("c/protos/OUT.DXF"));
  // The target is on a drive of the site, but on F: a path that starts on C must not end on
  // another drive either.
  std::filesystem::create_symlink(Host("f/proj"), Host("c/jobs/h2/FDRIVE"));
  struct Case {
    const char* what;
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"a drawing out of the drive", "2 stolen",
       "the drawing C:\\JOBS\\H2\\STOLEN.DXF is not there"},
      {"a new drawing in a link's place", "1 ghost",
       "the new drawing C:\\JOBS\\H2\\GHOST.DXF cannot be made"},
      {"a new drawing out of the drive", "1 outdir\\flat", "cannot be made"},
      {"into another drive", "1 fdrive\\flat", "cannot be made"},
      {"a prototype out of the drive", "1 flat=c:\\protos\\out",
       "the prototype C:\\PROTOS\\OUT.DXF leads out of its drive"},
      {"from a prototype in a link's place", "1 ghost=c:\\protos\\proto", "would lie outside"},
  };
  for (const Case& c : cases) {
    Script(c.line);
    Result result = Run(kLauncherScript);
    // Refusal means status 2, no start of the CAD program and a message that names the cause.
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_TRUE(result.arguments.empty()) << c.what;
    EXPECT_NE(result.terminal.find(c.message), std::string::npos) << c.what << result.terminal;
  }
  EXPECT_FALSE(std::filesystem::exists(Host("outside/none.dxf")));
  EXPECT_FALSE(std::filesystem::exists(Host("outside/FLAT.DXF")));
  EXPECT_FALSE(std::filesystem::exists(Host("f/proj/FLAT.DXF")));
  EXPECT_EQ(ReadHostFile(Host("outside/secret.dxf")), "someone's private drawing");

  // The note of the chosen file, led out of the drive.
  Script("2 house");
  Write("c/tmp/loadacad.pth", Host("c/jobs/h2/STOLEN.DXF") + "\n");
  chmod(Host("c/tmp/loadacad.pth").c_str(), 0600);
  // Unlike a note that is too old or that others may write, this one does not fall back on the
  // script's name: HOUSE.DXF is there, yet the run is refused.
  Result led = Run(kLauncherScript);
  EXPECT_EQ(led.status, 2);
  EXPECT_TRUE(led.arguments.empty());
}

// The note says which file was listed: one put in its place since is refused, not opened.
TEST_F(CadOpen, AFileReplacedSinceItWasChosenIsRefused) {
  Script("2 house");
  struct stat listed;
  ASSERT_EQ(stat(Host("c/jobs/h2/HOUSE.DXF").c_str(), &listed), 0);
  // Writes the note with the identity first listed, also on the second call: listed is not read
  // again after the file is replaced.
  auto note = [&] {
    Write("c/tmp/loadacad.pth",
          FormChosenFile({Host("c/jobs/h2/HOUSE.DXF"), dos::IdentityOf(listed)}));
    chmod(Host("c/tmp/loadacad.pth").c_str(), 0600);
  };
  note();
  EXPECT_EQ(Run(kLauncherScript).arguments, (Lines{"--open", Real("c/jobs/h2/HOUSE.DXF")}));

  // Renamed rather than deleted: while the old file exists, the new one cannot be given its inode
  // number and pass for it.
  std::filesystem::rename(Host("c/jobs/h2/HOUSE.DXF"), Host("c/jobs/h2/HOUSE.OLD"));
  Write("c/jobs/h2/HOUSE.DXF", "another drawing");
  // Written anew, so that the refusal comes from the identity and not from the age of the note.
  note();
  Result refused = Run(kLauncherScript);
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(refused.arguments.empty());
  EXPECT_NE(refused.terminal.find("is no longer the file chosen"), std::string::npos)
      << refused.terminal;
}

// The log goes only into a file of the user's own: where another account could change it (its
// directory or the file itself), the adapter says so in one line and the CAD program's output
// goes nowhere. The CAD program runs all the same.
TEST_F(CadOpen, APlantedLogIsRefused) {
  TestUsers users;
  std::string unavailable = TestUsers::Unavailable();
  // Stays -1 when no second account can be had; only the case that needs one is then skipped.
  uid_t other = unavailable.empty() ? users.Add().uid : static_cast<uid_t>(-1);
  struct Case {
    const char* what;
    mode_t directoryMode;
    bool othersDirectory;
    mode_t logMode;
  };
  // In the first case the log itself is private, but whoever may write its directory could put
  // another file in its place.
  const Case cases[] = {
      {"a directory that others may write", 0777, false, 0600},
      {"a log that others may write", 0700, false, 0666},
      {"another account's directory and log", 0777, true, 0666},
  };
  Script("2 house");
  std::string directory = Host("state/tarvelin"), log = directory + "/cad-open.log";
  for (const Case& c : cases) {
    if (c.othersDirectory && other == static_cast<uid_t>(-1)) {
      std::cout << "skipped " << c.what << ": " << unavailable << "\n";
      continue;
    }
    // Each round starts from a new directory, so that modes and owners of the round before do not
    // carry over.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directory(directory);
    Write("state/tarvelin/cad-open.log", "planted\n");
    // Modes are set with chmod because the umask cuts those given at creation, and before the
    // chown, after which only root could still change them.
    chmod(directory.c_str(), c.directoryMode);
    chmod(log.c_str(), c.logMode);
    if (c.othersDirectory) {
      ASSERT_EQ(chown(directory.c_str(), other, static_cast<gid_t>(-1)), 0);
      ASSERT_EQ(chown(log.c_str(), other, static_cast<gid_t>(-1)), 0);
    }
    Result result = Run(kLauncherScript);
    // A refused log costs only the log: the drawing is opened and the status is still 0.
    EXPECT_EQ(result.status, 0) << c.what << result.terminal;
    EXPECT_EQ(result.arguments, (Lines{"--open", Real("c/jobs/h2/HOUSE.DXF")})) << c.what;
    EXPECT_EQ(ReadHostFile(log), "planted\n") << c.what;
    EXPECT_TRUE(result.terminal.starts_with("tarvelin-cad-open: no log of the CAD program: "))
        << c.what << result.terminal;
    // One line in all: the notice is there, and the two lines of the CAD program have not spilled
    // onto the terminal.
    EXPECT_EQ(std::count(result.terminal.begin(), result.terminal.end(), '\n'), 1)
        << c.what << result.terminal;
  }
}

}  // namespace
