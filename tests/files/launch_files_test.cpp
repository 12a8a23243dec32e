/*
 * Checks the launcher's files in two stages. FormLaunchFiles is tested on texts alone: first byte
 * for byte against expected batch and script lines, then by passing its output to ParseBatchFile
 * and ParseMenuAnswer, so that writer and readers agree. WriteLaunchFiles is then run on a
 * temporary site, where the tests look at contents, permissions, owners and links of what it
 * leaves in the temporary directory, including the chosen file's record. The small builders at the
 * top supply the settings and choices for both stages.
 */
#include "files/launch_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/launch_files_batch.h"
#include "files/launch_files_chosen.h"
#include "files/launch_files_script.h"
#include "files/session_record.h"
#include "tests/support/failure_code.h"
#include "tests/support/temp_site.h"
#include "util/dos/dos_fs.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

namespace {

// The launch prefix is put directly before the program's path, so a caller passes it with its own
// trailing blank, as in "shroom -q ".
Settings SiteSettings(std::string tempDir = "c:\\tmp\\", std::string launchPrefix = "",
                      std::vector<std::string> drawingExtensions = {".dwg"}) {
  Settings settings;
  settings.drawingExtensions = std::move(drawingExtensions);
  settings.tempDir = std::move(tempDir);
  settings.acadProgram = "c:\\acad\\acad.exe";
  settings.loggerProgram = "C:\\TOOLS\\KORVASH.EXE";
  settings.launchPrefix = std::move(launchPrefix);
  return settings;
}

// The name comes without its extension, which is passed apart with its dot. The new name and
// prototype stay empty, since they matter only for a new drawing.
LaunchChoice Existing(std::string name, std::string extension) {
  return {std::move(name), LaunchMode::ExistingFile, std::move(extension), "", "", false, {}};
}

// The name goes on the command line and newName into the script: New("flat", "d:\\proj\\flat",
// ...) starts the program with "flat" but answers the menu with the full path. LaunchChoice is
// filled by position and takes the prototype before the new name, the reverse of the parameters
// here; both are strings, so a swap would still compile.
LaunchChoice New(std::string name, std::string newName, bool hasPrototype,
                 std::string prototype = "", std::string extension = ".dwg") {
  return {std::move(name),
          LaunchMode::NewDrawing,
          std::move(extension),
          std::move(prototype),
          std::move(newName),
          hasPrototype,
          {}};
}

// drawing=dxf,dwg: DXF drawings are the site's own, DWG ones are still opened.
Settings DxfSite() {
  // The order counts: the first extension is the one new drawings get. Here "house.dxf" is
  // therefore answered as "2 house", while "house.dwg" must be spelled out as "2 house.dwg".
  return SiteSettings("c:\\tmp\\", "", {".dxf", ".dwg"});
}

// Frames the one line that varies with the fixed first and last lines. The last repeats the logger
// path set in SiteSettings, so the two must change together.
std::string Batch(const std::string& line2) {
  return "@echo off\r\n" + line2 + "\r\nC:\\TOOLS\\KORVASH.EXE /stop\r\n";
}

TEST(FormLaunchFiles, EachMode) {
  struct Case {
    const char* what;
    Settings settings;
    LaunchChoice choice;
    std::string line2;
    std::string script;  // empty: none is written
  };
  // A chosen ".scr" is itself the script argument, so the program gets "plot plot.scr" and no menu
  // answer is formed; with no drawing the program stands alone. In a new drawing's answer the "="
  // appears only when hasPrototype is set, even if the prototype is empty: "1 flat=" against "1
  // flat".
  const Case cases[] = {
      {"drawing", SiteSettings(), Existing("house", ".dwg"),
       "c:\\acad\\acad.exe house c:\\tmp\\loadacad.scr", "2 house\r\n"},
      {"user's script", SiteSettings(), Existing("plot", ".scr"),
       "c:\\acad\\acad.exe plot plot.scr", ""},
      {"no drawing", SiteSettings(), LaunchChoice{}, "c:\\acad\\acad.exe", ""},
      {"new drawing elsewhere from a prototype here", SiteSettings(),
       New("flat", "d:\\proj\\flat", true, "c:\\jobs\\proto"),
       "c:\\acad\\acad.exe flat c:\\tmp\\loadacad.scr", "1 d:\\proj\\flat=c:\\jobs\\proto\r\n"},
      {"new drawing", SiteSettings(), New("flat", "flat", false),
       "c:\\acad\\acad.exe flat c:\\tmp\\loadacad.scr", "1 flat\r\n"},
      {"new drawing with an empty prototype", SiteSettings(), New("flat", "flat", true),
       "c:\\acad\\acad.exe flat c:\\tmp\\loadacad.scr", "1 flat=\r\n"},
      // "%" is written "%%" in the batch file (as DOS escapes it) and stays one in the script.
      {"a drawing with %", SiteSettings(), Existing("a%b", ".dwg"),
       "c:\\acad\\acad.exe a%%b c:\\tmp\\loadacad.scr", "2 a%b\r\n"},
      {"a new drawing with %", SiteSettings(), New("50%", "50%", false),
       "c:\\acad\\acad.exe 50%% c:\\tmp\\loadacad.scr", "1 50%\r\n"},
      {"through the shroom program", SiteSettings("c:\\tmp\\", "shroom -q "),
       Existing("house", ".dwg"), "shroom -q c:\\acad\\acad.exe house c:\\tmp\\loadacad.scr",
       "2 house\r\n"},
      // The script line names an extension only when it is not the one new drawings get.
      {"site's own drawing", DxfSite(), Existing("house", ".dxf"),
       "c:\\acad\\acad.exe house c:\\tmp\\loadacad.scr", "2 house\r\n"},
      {"drawing of the other extension", DxfSite(), Existing("house", ".dwg"),
       "c:\\acad\\acad.exe house c:\\tmp\\loadacad.scr", "2 house.dwg\r\n"},
      {"script on that site", DxfSite(), Existing("plot", ".scr"),
       "c:\\acad\\acad.exe plot plot.scr", ""},
      {"new drawing from a prototype of the other extension", DxfSite(),
       New("flat", "flat", true, "f:\\protos\\proto.dwg", ".dxf"),
       "c:\\acad\\acad.exe flat c:\\tmp\\loadacad.scr", "1 flat=f:\\protos\\proto.dwg\r\n"},
  };
  for (const Case& c : cases) {
    LaunchFileTexts texts = FormLaunchFiles(c.settings, c.choice);
    EXPECT_EQ(texts.batchPath, "c:\\tmp\\loadacad.bat") << c.what;
    EXPECT_EQ(texts.batch, Batch(c.line2)) << c.what;
    EXPECT_EQ(texts.script, c.script) << c.what;
    // The script's path is empty exactly when its text is.
    EXPECT_EQ(texts.scriptPath, c.script.empty() ? "" : "c:\\tmp\\loadacad.scr") << c.what;
  }
}

// What the launcher writes, read back as the session runner reads the batch file and the CAD
// side its script: the words the CAD program is started with and the menu answer.
TEST(FormLaunchFiles, ReadBackByTheRunnerAndTheCadSide) {
  using Words = std::vector<std::string>;
  using Kind = MenuAnswer::Kind;
  struct Case {
    const char* what;
    Settings settings;
    LaunchChoice choice;
    Words cad;
    MenuAnswer answer;  // Kind::Other: no script is written
  };
  const std::string acad = "c:\\acad\\acad.exe", script = "c:\\tmp\\loadacad.scr";
  // Rows ending in {} rely on a default MenuAnswer being of kind Other, which the loop takes to
  // mean that no script is expected. In the "%" rows the batch text holds "a%%b", and the parser
  // must give back "a%b", the same name that the script carries unescaped.
  const Case cases[] = {
      {"drawing",
       SiteSettings(),
       Existing("house", ".dwg"),
       {acad, "house", script},
       {Kind::Open, "house", false, ""}},
      {"user's script", SiteSettings(), Existing("plot", ".scr"), {acad, "plot", "plot.scr"}, {}},
      {"no drawing", SiteSettings(), LaunchChoice{}, {acad}, {}},
      {"new drawing elsewhere from a prototype",
       SiteSettings(),
       New("flat", "d:\\proj\\flat", true, "c:\\jobs\\proto"),
       {acad, "flat", script},
       {Kind::New, "d:\\proj\\flat", true, "c:\\jobs\\proto"}},
      {"new drawing with an empty prototype",
       SiteSettings(),
       New("flat", "flat", true),
       {acad, "flat", script},
       {Kind::New, "flat", true, ""}},
      {"a drawing with %",
       SiteSettings(),
       Existing("a%b", ".dwg"),
       {acad, "a%b", script},
       {Kind::Open, "a%b", false, ""}},
      {"a new drawing with %",
       SiteSettings(),
       New("50%", "50%", false),
       {acad, "50%", script},
       {Kind::New, "50%", false, ""}},
      {"through the shroom program",
       SiteSettings("c:\\tmp\\", "shroom -q "),
       Existing("house", ".dwg"),
       {"shroom", "-q", acad, "house", script},
       {Kind::Open, "house", false, ""}},
      {"drawing of the other extension",
       DxfSite(),
       Existing("house", ".dwg"),
       {acad, "house", script},
       {Kind::Open, "house.dwg", false, ""}},
      {"new drawing from a prototype of the other extension",
       DxfSite(),
       New("flat", "flat", true, "f:\\protos\\proto.dwg", ".dxf"),
       {acad, "flat", script},
       {Kind::New, "flat", true, "f:\\protos\\proto.dwg"}},
  };
  for (const Case& c : cases) {
    LaunchFileTexts texts = FormLaunchFiles(c.settings, c.choice);
    BatchFile batch = ParseBatchFile(texts.batch);
    EXPECT_EQ(batch.refusedLine, 0) << c.what << ": " << batch.reason;
    // Asserted, not just expected, because the lines below index both commands.
    ASSERT_EQ(batch.commands.size(), 2u) << c.what;
    EXPECT_EQ(batch.commands[0].words, c.cad) << c.what;
    EXPECT_EQ(batch.commands[1].words, (Words{"C:\\TOOLS\\KORVASH.EXE", "/stop"})) << c.what;
    EXPECT_EQ(texts.script.empty(), c.answer.kind == Kind::Other) << c.what;
    if (texts.script.empty()) continue;
    // ParseMenuAnswer gets a single line, so the script is cut at its first line end.
    MenuAnswer answer = ParseMenuAnswer(texts.script.substr(0, texts.script.find("\r\n")));
    EXPECT_EQ(answer.kind, c.answer.kind) << c.what;
    EXPECT_EQ(answer.drawing, c.answer.drawing) << c.what;
    EXPECT_EQ(answer.hasPrototype, c.answer.hasPrototype) << c.what;
    EXPECT_EQ(answer.prototype, c.answer.prototype) << c.what;
  }
}

// Gives each test a fresh site with an empty c:\tmp. The base class is set up first, because
// MakeDir needs its site, and torn down last. The environment variable is removed afterwards so
// that later tests in the same process don't inherit it.
class WriteLaunchFilesTest : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    MakeDir("c/tmp");
    setenv("TARVELIN_SHARE_RETRY_MS", "0", 1);
  }
  void TearDown() override {
    unsetenv("TARVELIN_SHARE_RETRY_MS");
    TempSite::TearDown();
  }
  // Gives the host path of a file in c:\tmp. The code under test reaches that directory by its DOS
  // name in settings.tempDir, while the checks look at the same files from the host side.
  std::string Temp(const std::string& name) const { return Host("c/tmp/" + name); }

  // Each test has its own copy and may change it, as the last one does with tempDir.
  Settings settings = SiteSettings();
};

TEST_F(WriteLaunchFilesTest, ALaterSessionReplacesTheBatchAndTheScriptOnlyWhenItWritesOne) {
  WriteLaunchFiles(settings, Existing("house", ".dwg"));
  EXPECT_EQ(ReadHostFile(Temp("loadacad.bat")),
            Batch("c:\\acad\\acad.exe house c:\\tmp\\loadacad.scr"));
  EXPECT_EQ(ReadHostFile(Temp("loadacad.scr")), "2 house\r\n");

  // This session has no script of its own, so the earlier "2 house" stays on disk; the new batch
  // file names plot.scr and doesn't refer to it.
  WriteLaunchFiles(settings, Existing("plot", ".scr"));
  EXPECT_EQ(ReadHostFile(Temp("loadacad.bat")), Batch("c:\\acad\\acad.exe plot plot.scr"));
  EXPECT_EQ(ReadHostFile(Temp("loadacad.scr")), "2 house\r\n");

  WriteLaunchFiles(settings, New("flat", "flat", false));
  EXPECT_EQ(ReadHostFile(Temp("loadacad.scr")), "1 flat\r\n");
}

// The chosen file names the host file that the DOS name stood for when it was chosen, a new
// drawing by the upper-case name it will get; a session without a drawing leaves none.
TEST_F(WriteLaunchFilesTest, TheChosenFileHoldsTheHostPathResolvedWhenChosen) {
  MakeDir("c/jobs");
  MakeFile("c/jobs/Long drawing name.dwg", 1, 0);
  // Names without a directory now resolve in c:\jobs, which is where "long~2rs" finds the long
  // host name and where "flat" becomes FLAT.DWG.
  dos::ChangeDirectory("c:\\jobs");
  // With no umask in force, the mode 0600 checked below can only come from the writing code, not
  // from the environment of the test run.
  mode_t old = umask(0);
  WriteLaunchFiles(settings, Existing("long~2rs", ".dwg"));
  umask(old);
  EXPECT_EQ(ReadHostFile(Temp("loadacad.pth")), Host("c/jobs/Long drawing name.dwg") + "\n");
  struct stat st;
  ASSERT_EQ(lstat(Temp("loadacad.pth").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  WriteLaunchFiles(settings, New("flat", "flat", false));
  EXPECT_EQ(ReadHostFile(Temp("loadacad.pth")), Host("c/jobs/FLAT.DWG") + "\n");
  // The choice's name is still "flat", but the recorded path follows the new name, so it moves
  // from c/jobs to the drive's root.
  WriteLaunchFiles(settings, New("flat", "c:\\flat", false));
  EXPECT_EQ(ReadHostFile(Temp("loadacad.pth")), Host("c/FLAT.DWG") + "\n");
  WriteLaunchFiles(settings, LaunchChoice{});
  // lstat also finds a link whose target is missing, so its failure shows that no entry of that
  // name is left.
  EXPECT_NE(lstat(Temp("loadacad.pth").c_str(), &st), 0);
}

// The chosen file's host path, read back by the CAD side and the logger byte for byte: blanks,
// UTF-8 and any length; a path that is none (relative, empty) is not trusted, and a removed file
// reads as none.
TEST_F(WriteLaunchFilesTest, TheChosenFileReadsBackAsWritten) {
  // These drawings are never created: only the path's text is written and read. That allows a
  // 900-byte directory name, longer than the 255 bytes common file systems accept.
  const std::string paths[] = {
      Host("c/jobs/house.dwg"),
      Host("c/Jobs/Ground floor/ Roof plan .dxf"),
      Host("c/jobs/Caf\xC3\xA9 \xE2\x82\xAC.dwg"),
      Host("c/jobs/" + std::string(900, 'x') + "/" + std::string(200, 'y') + ".dwg"),
  };
  for (const std::string& path : paths) {
    WriteChosenFile(settings.tempDir, {path, std::nullopt});
    std::optional<ChosenFile> read = ReadChosenFile(settings.tempDir);
    // The substitute text turns a failed read into an ordinary mismatch instead of a dereference
    // of an empty optional.
    EXPECT_EQ(read ? read->hostPath : "(none)", path);
  }
  // Writing such a path raises no error; it is the reader that turns the record down.
  for (const std::string& path : {std::string("jobs/house.dwg"), std::string()}) {
    WriteChosenFile(settings.tempDir, {path, std::nullopt});
    EXPECT_EQ(ReadChosenFile(settings.tempDir), std::nullopt) << path;
  }
  RemoveChosenFile(settings.tempDir);
  EXPECT_EQ(ReadChosenFile(settings.tempDir), std::nullopt);
  // Removing a record that is already gone must not fail.
  RemoveChosenFile(settings.tempDir);
}

// The launch files are the user's own: a new file each time, never the old one rewritten, so
// that whoever still holds the old one reads it whole and no other account's bits carry over.
TEST_F(WriteLaunchFilesTest, EachIsANewFileOfTheUsersOwnWhoeverHoldsTheOld) {
  WriteHostFile(Temp("loadacad.scr"), "old\r\n");
  ASSERT_EQ(chmod(Temp("loadacad.scr").c_str(), 0666), 0);
  // The old script is opened before the launch and denies others reading and writing, yet the
  // launch must still succeed. The holder keeps the old file itself, not its name, so it goes on
  // reading "old" after the name has passed to the new file.
  dos::SharedFile holder =
      dos::OpenShared("c:\\tmp\\loadacad.scr", dos::Access::Read, dos::Sharing::DenyReadWrite);
  mode_t given = umask(0);
  WriteLaunchFiles(settings, Existing("house", ".dwg"));
  umask(given);
  EXPECT_EQ(holder.ReadAll(), "old\r\n");
  EXPECT_EQ(ReadHostFile(Temp("loadacad.scr")), "2 house\r\n");
  for (const char* name : {"loadacad.bat", "loadacad.scr"}) {
    struct stat st {};
    ASSERT_EQ(stat(Temp(name).c_str(), &st), 0);
    // The mask 07777 takes in the set-user, set-group and sticky bits too, so none of these may be
    // set either.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
}

TEST_F(WriteLaunchFilesTest, LinksPlantedInTheTemporaryDirectoryAreReplacedNotWrittenThrough) {
  // Another user's links: two to files of theirs, one to a file that does not exist yet.
  MakeDir("c/theirs");
  WriteHostFile(Host("c/theirs/record"), "their record");
  WriteHostFile(Host("c/theirs/batch"), "their batch");
  ASSERT_EQ(symlink(Host("c/theirs/record").c_str(), Temp("TARVELIN.TMP").c_str()), 0);
  ASSERT_EQ(symlink(Host("c/theirs/batch").c_str(), Temp("loadacad.bat").c_str()), 0);
  // This link's target doesn't exist. Writing through it would create the file, which is why the
  // check below is that c/theirs/script is still absent.
  ASSERT_EQ(symlink(Host("c/theirs/script").c_str(), Temp("loadacad.scr").c_str()), 0);

  WriteSessionRecord(settings.tempDir,
                     {std::string(20, 'u'), std::string(33, 'd'), "123  ", "2  ", "house", ".dwg"});
  WriteLaunchFiles(settings, Existing("house", ".dwg"));

  EXPECT_EQ(ReadHostFile(Host("c/theirs/record")), "their record");
  EXPECT_EQ(ReadHostFile(Host("c/theirs/batch")), "their batch");
  EXPECT_FALSE(HostFileExists(Host("c/theirs/script")));
  for (const char* name : {"TARVELIN.TMP", "loadacad.bat", "loadacad.scr"}) {
    struct stat st;
    // stat would follow a link and report its target as a regular file; lstat looks at the entry
    // itself.
    ASSERT_EQ(lstat(Temp(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
  }
  EXPECT_EQ(ReadHostFile(Temp("loadacad.scr")), "2 house\r\n");
}

TEST_F(WriteLaunchFilesTest, FilesOfAnotherUserAreReplacedNotWrittenInto) {
  // Without root the chown below would fail, so the test is skipped rather than reported as
  // broken.
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  // The number has no meaning beyond differing from root's 0, the only user this test runs as.
  constexpr uid_t kOtherUser = 12345;
  for (const char* name : {"loadacad.bat", "loadacad.scr"}) {
    WriteHostFile(Temp(name), "theirs\r\n");
    ASSERT_EQ(chown(Temp(name).c_str(), kOtherUser, kOtherUser), 0);
  }

  WriteLaunchFiles(settings, Existing("house", ".dwg"));
  for (const char* name : {"loadacad.bat", "loadacad.scr"}) {
    struct stat st;
    ASSERT_EQ(lstat(Temp(name).c_str(), &st), 0);
    // Truncating and rewriting the old file would leave its owner at 12345, so the owner shows
    // whether a new file took its place, which the contents alone could not.
    EXPECT_EQ(st.st_uid, geteuid()) << name << ": a fresh file, not theirs truncated";
  }
  EXPECT_EQ(ReadHostFile(Temp("loadacad.scr")), "2 house\r\n");
}

// SetUp creates only c:\tmp, so c:\gone is absent. The choice is empty, which leaves the directory
// as the sole cause of the failure.
TEST_F(WriteLaunchFilesTest, AMissingTemporaryDirectoryIsARunError) {
  settings.tempDir = "c:\\gone\\";
  EXPECT_EQ(FailureCode([&] { WriteLaunchFiles(settings, LaunchChoice{}); }), kErrPathNotFound);
}

}  // namespace
