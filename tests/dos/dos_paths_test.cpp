// Drive map, current drive and directories, path mapping and the file services.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "temp_drive.h"
#include "tests/support/failure_code.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_state.h"
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace {

using PathsTest = TempDrive;

// Asks the host, not the DOS state, so a test can tell whether a change of drive or directory
// really moved the process. A failed getcwd gives an empty string, which equals no expected host
// path.
std::string WorkingDirectory() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
}

// Yields 0 when the service succeeds. The parameter is a plain function pointer, so a service that
// returns a path is passed as a lambda without captures that drops the result. The string_view
// keeps zero bytes inside a path, which the cases of refused names rely on.
int CodeOf(void (*service)(std::string_view), std::string_view path) {
  return FailureCode([&] { service(path); });
}

TEST_F(PathsTest, DriveMapTakesLettersInEitherCaseAndSkipsBadEntries) {
  EXPECT_EQ(dos::DriveRoot('c'), Host("c"));
  EXPECT_EQ(dos::DriveRoot('F'), Host("f"));
  EXPECT_FALSE(dos::DriveRoot('D'));
  // Only the first E entry gives a drive: junk and G have no equals sign, d's root is relative,
  // "=" has no letter, and the later e would have moved E to the host's root. The slash at the end
  // of E's root is dropped.
  UseDrives("junk;d=relative;E=" + Host("f") + "/;e=/;=;G");
  EXPECT_EQ(dos::DriveRoot('E'), Host("f"));  // the first entry of a letter counts
  EXPECT_FALSE(dos::DriveRoot('D'));
  EXPECT_FALSE(dos::DriveRoot('C'));
  for (const char* none : {"", "nonsense"}) {
    // A map without one usable entry leaves a single drive, C on the host's root; the size shows
    // that nothing of the previous map stays behind.
    UseDrives(none);
    EXPECT_EQ(dos::DriveRoot('C'), "/") << none;
    EXPECT_EQ(dos::State().drives.size(), 1u);
  }
}

TEST_F(PathsTest, StartsInTheDriveAndDirectoryOfTheWorkingDirectory) {
  EXPECT_EQ(dos::CurrentDriveLetter(), 'C');
  EXPECT_EQ(dos::CurrentDir('C'), "JOBS\\A1");
  EXPECT_EQ(dos::CurrentDir('f'), "");
  // Both roots hold the working directory c/Jobs/A1. D's is the longer, so only A1 remains below
  // it, and C starts at its root although it holds the directory too.
  UseDrives("C=" + Host("c") + ";D=" + Host("c/Jobs"));  // the longest root wins
  EXPECT_EQ(dos::CurrentDriveLetter(), 'D');
  EXPECT_EQ(dos::CurrentDir('D'), "A1");
  EXPECT_EQ(dos::CurrentDir('C'), "");
  // base_ lies above both roots, so neither drive holds the working directory. F is taken because
  // it stands first in the map, not by its letter.
  ASSERT_EQ(chdir(base_.c_str()), 0);
  UseDrives("F=" + Host("f") + ";C=" + Host("c"));  // on no drive: the first drive's root
  EXPECT_EQ(dos::CurrentDriveLetter(), 'F');
  EXPECT_EQ(dos::CurrentDir('C'), "");
}

TEST_F(PathsTest, FullDosPathCompletesAgainstTheCurrentDirectoryOfItsDrive) {
  // This sets F's own directory and leaves C current, so "f:y" completes on F while names without
  // a drive still complete below C:\JOBS\A1.
  ASSERT_NO_THROW(dos::ChangeDirectory("F:\\"));
  // The drive letter and the current directory come out in upper case, but the names given keep
  // their case. Climbing stops at the root: "c:..\..\.." has one step more than JOBS\A1 is deep
  // and still gives C:\.
  const std::pair<const char*, const char*> cases[] = {
      {"x.dwg", "C:\\JOBS\\A1\\x.dwg"},
      {"..\\x", "C:\\JOBS\\x"},
      {"\\..\\..\\x", "C:\\x"},
      {"c:..\\..\\..", "C:\\"},
      {"f:y", "F:\\y"},
      {"F:\\Logs\\", "F:\\Logs"},
      {"sub/x.dwg", "C:\\JOBS\\A1\\sub\\x.dwg"},
      {".", "C:\\JOBS\\A1"},
      {"", "C:\\JOBS\\A1"},
      {"HOUSE.", "C:\\JOBS\\A1\\HOUSE"},
      {"a\\.\\\\b", "C:\\JOBS\\A1\\a\\b"},
      {"C:\\", "C:\\"},
  };
  for (auto [path, full] : cases) EXPECT_EQ(dos::FullDosPath(path), full) << path;
}

TEST_F(PathsTest, BlanksAtTheEndOfEachNameAreDropped) {
  // The blanks go before a name is judged: ".. \x" still climbs to JOBS, a name of blanks alone
  // vanishes like an empty one, and "HOUSE . " loses its dot as well.
  const std::pair<const char*, const char*> cases[] = {
      {"f:\\logs   \\123.LOG", "F:\\logs\\123.LOG"}, {"c:\\temp   ", "C:\\temp"},
      {"house.dwg  ", "C:\\JOBS\\A1\\house.dwg"},    {"HOUSE . ", "C:\\JOBS\\A1\\HOUSE"},
      {"sub \\  \\x", "C:\\JOBS\\A1\\sub\\x"},       {".. \\x", "C:\\JOBS\\x"},
  };
  for (auto [path, full] : cases) EXPECT_EQ(dos::FullDosPath(path), full) << path;
  // What a check accepted is what the services use.
  dos::MakeDirectory("\\temp   ");
  struct stat st;
  EXPECT_EQ(stat(Host("c/temp").c_str(), &st), 0);
  // The entry temp is found under a spelling with other blanks and another case, while x, which is
  // not there, is kept as given.
  EXPECT_EQ(dos::ToHostPath("c:\\TEMP  \\x"), Host("c/temp/x"));
}

TEST_F(PathsTest, NamesThatDosRefusesAreBadFileNamesBeforeAnyHostCall) {
  // The explicit length 15 keeps the zero byte and the x after it; a bare literal would end at
  // ".txt" and be a valid name.
  const std::string refused[] = {
      {"..\\victim.txt\0x", 15},
      "a b.dwg",
      " house.dwg",
      "a\tb",
      "a\x7F",
      "a\"b",
      "q+",
      "q,",
      "q;",
      "q<",
      "q=",
      "q>",
      "q[",
      "q]",
      "q|",
      "ab:c",
      "x:y:z",
      "*.dwg",
      "h?use.dwg",
      "s*\\x",
  };
  for (const std::string& path : refused) {
    // The kind of code matters as much as the failure: "s*\x" has no directory s* to be found
    // either, yet it must give bad file name and not path not found.
    EXPECT_EQ(CodeOf([](std::string_view p) { dos::FullDosPath(p); }, path), kErrBadFileName)
        << path;
    EXPECT_EQ(CodeOf(dos::MakeDirectory, path), kErrBadFileName) << path;
    EXPECT_EQ(CodeOf(dos::ChangeDirectory, path), kErrBadFileName) << path;
  }
  // The file that a zero byte would have cut the name to is left alone.
  EXPECT_EQ(CodeOf(dos::RemoveFile, std::string("house.dwg\0x", 11)), kErrBadFileName);
  struct stat st;
  EXPECT_EQ(stat(Host("c/Jobs/A1/House.DWG").c_str(), &st), 0);
  // Code page 437 letters are names as any other.
  EXPECT_EQ(dos::FullDosPath("\x8E\x99.dwg"), "C:\\JOBS\\A1\\\x8E\x99.dwg");
}

// A DOS name reaches the entry that a listing shows under it, not the entry of its spelling.
TEST_F(PathsTest, ToHostPathFindsTheEntryThatAListingShowsUnderEachName) {
  // With plan.dwg these make a group of three names that differ only in case. Upper case sorts
  // first in byte order, so the order is Plan, pLAN, plan: Plan.dwg shows as PLAN.DWG and the
  // other two get aliases.
  MakeFile("c/Jobs/A1/Plan.dwg", 1, 0);
  MakeFile("c/Jobs/A1/pLAN.dwg", 1, 0);
  const std::pair<const char*, std::string> cases[] = {
      {"house.dwg", "c/Jobs/A1/House.DWG"},
      {"C:\\JOBS\\A1\\HOUSE.DWG", "c/Jobs/A1/House.DWG"},
      {"plan.dwg", "c/Jobs/A1/Plan.dwg"},  // the case group's plain member, the first in order
      {"PLAN.DWG", "c/Jobs/A1/Plan.dwg"},
      {"\\Jobs\\A1\\pLAN.dwg", "c/Jobs/A1/Plan.dwg"},
      {"plan~b46.dwg", "c/Jobs/A1/plan.dwg"},  // the others by their aliases
      {"PLAN~NVQ.DWG", "c/Jobs/A1/pLAN.dwg"},
      {"VERY~NJG.DWG", "c/Jobs/A1/verylongname.dwg"},
      {"ab~vxi.dwg", "c/Jobs/A1/a b.dwg"},
      {"~EG5.HID", "c/Jobs/A1/.hidden"},
      {"\\long~neh\\x.dwg", "c/longdirectoryname/x.dwg"},
      {"verylongname.dwg", "c/Jobs/A1/verylongname.dwg"},   // a host-only name as it stands
      {"\\jobs\\new\\Sub\\x.dwg", "c/Jobs/new/Sub/x.dwg"},  // missing names as given
      {"\\Jobs\\A1\\none.dwg", "c/Jobs/A1/none.dwg"},
      {"\\Jobs\\a1\\house.dwg", "c/Jobs/A1/House.DWG"},
      {"\\jobs\\a1\\none.dwg", "c/Jobs/A1/none.dwg"},
      {"C:\\..\\..\\tools", "c/ToolS"},
      {"f:", "f"},
  };
  for (const auto& [path, host] : cases) EXPECT_EQ(dos::ToHostPath(path), Host(host)) << path;
  // Missing names still give a host path, but an unmapped letter has no root to put it under, so
  // this one throws.
  EXPECT_EQ(CodeOf([](std::string_view p) { dos::ToHostPath(p); }, "Q:\\X"), kErrPathNotFound);
}

TEST_F(PathsTest, FromHostPathGivesUpperCaseDosPathsOnMappedDrives) {
  EXPECT_EQ(dos::FromHostPath(Host("c/Jobs/A1/House.DWG")), "C:\\JOBS\\A1\\HOUSE.DWG");
  EXPECT_EQ(dos::FromHostPath(Host("c")), "C:\\");
  EXPECT_EQ(dos::FromHostPath(Host("f") + "/"), "F:\\");
  // The path of cx begins with the characters of C's root, yet it is not inside it: a root matches
  // only where a whole name ends.
  EXPECT_FALSE(dos::FromHostPath(Host("cx/y")));
  EXPECT_FALSE(dos::FromHostPath("/"));
  EXPECT_EQ(dos::FromHostPathAsNamed(Host("c/Jobs/A1/House.DWG")), "C:\\Jobs\\A1\\House.DWG");
  EXPECT_FALSE(dos::FromHostPathAsNamed(Host("cx/y")));
  // A member of a case group that shows an alias is named by its alias.
  MakeFile("c/Jobs/A1/HOUSE.DWG", 1, 0);
  // HOUSE.DWG now holds the plain name that House.DWG had above. The alias stays in upper case
  // even in the form that keeps the host's spelling of the directories.
  EXPECT_EQ(dos::FromHostPath(Host("c/Jobs/A1/House.DWG")), "C:\\JOBS\\A1\\HOUS~3DB.DWG");
  EXPECT_EQ(dos::FromHostPathAsNamed(Host("c/Jobs/A1/House.DWG")), "C:\\Jobs\\A1\\HOUS~3DB.DWG");
  EXPECT_EQ(dos::FromHostPath(Host("c/Jobs/A1/HOUSE.DWG")), "C:\\JOBS\\A1\\HOUSE.DWG");
}

TEST_F(PathsTest, ChangeDirectoryMovesTheHostWorkingDirectoryOfTheCurrentDrive) {
  dos::ChangeDirectory("..\\..\\tools");
  EXPECT_EQ(dos::CurrentDir('C'), "TOOLS");
  EXPECT_EQ(WorkingDirectory(), Host("c/ToolS"));
  MakeDir("f/Logs");
  // C is current, so this changes only the directory remembered for F; the process stays in ToolS.
  dos::ChangeDirectory("f:logs");
  EXPECT_EQ(dos::CurrentDir('F'), "LOGS");
  EXPECT_EQ(WorkingDirectory(), Host("c/ToolS"));
  EXPECT_EQ(dos::FullDosPath("f:x"), "F:\\LOGS\\x");
  // A missing name, a file and an unmapped drive give one and the same code, and none of the three
  // attempts moves the current directory.
  EXPECT_EQ(CodeOf(dos::ChangeDirectory, "\\nowhere"), kErrPathNotFound);
  EXPECT_EQ(CodeOf(dos::ChangeDirectory, "\\autoexec.bat"), kErrPathNotFound);
  EXPECT_EQ(CodeOf(dos::ChangeDirectory, "Q:\\"), kErrPathNotFound);
  EXPECT_EQ(dos::CurrentDir('C'), "TOOLS");
}

TEST_F(PathsTest, SelectDriveChangesOnlyToMappedDrives) {
  EXPECT_FALSE(dos::SelectDrive('Q'));
  EXPECT_EQ(dos::CurrentDriveLetter(), 'C');
  EXPECT_TRUE(dos::SelectDrive('f'));
  EXPECT_EQ(dos::CurrentDriveLetter(), 'F');
  EXPECT_EQ(WorkingDirectory(), Host("f"));
  EXPECT_EQ(dos::FullDosPath("x"), "F:\\x");
  // Coming back to C restores the directory it had, not its root.
  EXPECT_TRUE(dos::SelectDrive('C'));
  EXPECT_EQ(WorkingDirectory(), Host("c/Jobs/A1"));
}

TEST_F(PathsTest, MakeDirectoryAndRemoveFileReportClassicCodes) {
  dos::MakeDirectory("newdir");
  struct stat st;
  EXPECT_EQ(stat(Host("c/Jobs/A1/newdir").c_str(), &st), 0);
  // The lookup ignores case, so NEWDIR meets the newdir just made. Anything in the way, directory
  // or file, is an access error; only a missing parent is path not found.
  EXPECT_EQ(CodeOf(dos::MakeDirectory, "NEWDIR"), kErrPathFileAccess);
  EXPECT_EQ(CodeOf(dos::MakeDirectory, "house.dwg"), kErrPathFileAccess);
  EXPECT_EQ(CodeOf(dos::MakeDirectory, "nodir\\x"), kErrPathNotFound);

  EXPECT_EQ(CodeOf(dos::RemoveFile, "PLAN.DWG"), 0);
  EXPECT_NE(stat(Host("c/Jobs/A1/plan.dwg").c_str(), &st), 0);
  EXPECT_EQ(CodeOf(dos::RemoveFile, "plan.dwg"), kErrFileNotFound);
  EXPECT_EQ(CodeOf(dos::RemoveFile, "nodir\\plan.dwg"), kErrPathNotFound);
  EXPECT_EQ(CodeOf(dos::RemoveFile, "sub"), kErrPathFileAccess);
}

TEST_F(PathsTest, StateFileCarriesDriveAndDirectoriesToTheNextProgram) {
  std::string stateFile = Host("state");
  setenv("TARVELIN_DOS_STATE", stateFile.c_str(), 1);
  MakeDir("f/Logs");
  int status = InChild([] {
    dos::ReloadState();
    dos::ChangeDirectory("\\tools");
    dos::ChangeDirectory("f:\\logs");
    return dos::SelectDrive('F') ? 0 : 1;
  });
  ASSERT_EQ(status, 0);
  std::ifstream in(stateFile);
  std::stringstream text;
  text << in.rdbuf();
  // Current drive first, then a line for each drive, its directory written with the leading
  // backslash that CurrentDir leaves out.
  EXPECT_EQ(text.str(), "current=F\nC=\\TOOLS\nF=\\LOGS\n");

  // The host's root lies on neither drive, so the working directory could give only the first
  // drive at its root. F, TOOLS and LOGS must therefore come from the state file.
  ASSERT_EQ(chdir("/"), 0);
  dos::ReloadState();
  EXPECT_EQ(dos::CurrentDriveLetter(), 'F');
  EXPECT_EQ(dos::CurrentDir('C'), "TOOLS");
  EXPECT_EQ(dos::CurrentDir('F'), "LOGS");

  // A directory that has gone since leaves its drive where the working directory puts it.
  ASSERT_EQ(rmdir(Host("f/Logs").c_str()), 0);
  dos::ReloadState();
  EXPECT_EQ(dos::CurrentDir('F'), "");
}

}  // namespace

namespace {

// A lookup reads a directory that stood unchanged for a while once, and again when it changes.
TEST_F(PathsTest, LookupsSeeAChangeToADirectoryTheyReadBefore) {
  MakeDir("c/quiet");
  MakeFile("c/quiet/plan.dwg", 1, 0);
  // Making the directory and its file has just given it a fresh time. The old time makes it count
  // as long unchanged, so that the lookups below may rely on what was read before.
  timeval old[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(utimes(Host("c/quiet").c_str(), old), 0);
  EXPECT_EQ(dos::ToHostPath("\\quiet\\PLAN.DWG"), Host("c/quiet/plan.dwg"));
  EXPECT_EQ(dos::ToHostPath("\\quiet\\PLAN.DWG"), Host("c/quiet/plan.dwg"));
  // Plan.dwg sorts before plan.dwg and takes the plain name from it, so an answer from the earlier
  // reading would be wrong for both names.
  MakeFile("c/quiet/Plan.dwg", 1, 0);
  EXPECT_EQ(dos::ToHostPath("\\quiet\\PLAN.DWG"), Host("c/quiet/Plan.dwg"));
  EXPECT_EQ(dos::ToHostPath("\\quiet\\plan~b46.dwg"), Host("c/quiet/plan.dwg"));
}

}  // namespace
