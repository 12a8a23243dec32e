// The directory and drive services, with the current drive C and the current
// directory \JOBS\A1.
#include "util/file_services.h"
#include "util/file_spec.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>

#include "temp_drive.h"
#include "util/dos/dos_fs.h"
#include "util/dos/host_error.h"
#include "util/dos/paths.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

namespace {

using FileSpecTest = TempDrive;

TEST_F(FileSpecTest, DirectoryExistsForDirectoriesAndDriveRoots) {
  // A backslash at the end is accepted only for a root, so "\JOBS\" fails while "C:\JOBS\."
  // passes. "C:\.." fails too, although FullDosPath would stop at the root. longdirectoryname is
  // on the host, but DOS knows it only as LONG~NEH.
  const std::pair<const char*, bool> cases[] = {
      {"\\", true},          {"C:", true},         {"C:\\", true},
      {"c:", true},          {"F:", true},         {"f:\\", true},
      {"Q:", false},         {"Q:\\", false},      {"\\JOBS", true},
      {"\\jobs\\a1", true},  {"sub", true},        {"..\\A1", true},
      {"C:\\JOBS\\.", true}, {"\\JOBS\\", false},  {"*.*", false},
      {"su?", false},        {"house.dwg", false}, {"missing", false},
      {"", false},           {"C:\\..", false},    {"\\longdirectoryname", false},
      {"q:\\jobs", false},
  };
  for (auto [path, exists] : cases) EXPECT_EQ(DirectoryExists(path), exists) << path;
}

TEST_F(FileSpecTest, FileExistsWhenTheFileOpensForReading) {
  // Thirty-five times ".\" makes 70 characters, and house.dwg adds 9. The case with "junk" after
  // it is 83 long and still finds the file, so the name is cut after 79 characters.
  std::string padded;  // 79 characters that name the file
  while (padded.size() < 70) padded += ".\\";
  padded += "house.dwg";
  const std::pair<std::string, bool> cases[] = {
      {"house.dwg", true},
      {"C:\\JOBS\\A1\\HOUSE.DWG", true},
      // A zero byte does not end the name early: no such name.
      {std::string("house.dwg\0junk", 14), false},
      {"house.dwg  ", true},
      {padded + "junk", true},
      {"sub", false},
      {"missing", false},
      {"", false},
      {"q:\\house.dwg", false},
      {"nodir\\house.dwg", false},
  };
  for (const auto& [name, exists] : cases) EXPECT_EQ(FileExists(name), exists) << name;

  // With a retry time of 0, the open that meets the holder below is refused without a wait.
  setenv("TARVELIN_SHARE_RETRY_MS", "0", 1);
  std::optional<dos::SharedFile> holder =
      dos::OpenShared("house.dwg", dos::Access::Write, dos::Sharing::DenyRead);
  // The file is there, but the holder denies reading, so the answer is no. Existing means that an
  // open for reading succeeds now; the same call says yes once the holder is gone.
  EXPECT_FALSE(FileExists("house.dwg"));
  holder.reset();
  EXPECT_TRUE(FileExists("house.dwg"));
}

// Any code but 0 ends the loop, so a search that fails at once and one that finds nothing both
// give an empty list. The order of the service is kept, which the test of the leading dots needs.
std::vector<std::string> Names(std::string_view pattern, uint8_t mask) {
  std::vector<std::string> names;
  SearchRecord record;
  for (int code = FindFirst(record, pattern, mask); code == 0; code = FindNext(record)) {
    names.push_back(SearchName(record));
  }
  return names;
}

// For checks in which order does not matter. A name listed twice would go unnoticed here, as the
// set keeps it once.
std::set<std::string> NameSet(std::string_view pattern, uint8_t mask) {
  std::vector<std::string> names = Names(pattern, mask);
  return {names.begin(), names.end()};
}

TEST_F(FileSpecTest, SearchesListDosNamesWithDotsFirstExceptAtARoot) {
  std::vector<std::string> here = Names("*.*", kAttrDirectory);
  // Asserted, not just expected: the lines below read two elements and step two past the
  // beginning, which a shorter list would not allow.
  ASSERT_GE(here.size(), 2u);
  EXPECT_EQ(here[0], ".");
  EXPECT_EQ(here[1], "..");
  EXPECT_EQ(std::set<std::string>(here.begin() + 2, here.end()),
            (std::set<std::string>{"HOUSE.DWG", "PLAN.DWG", "NOTES", "SUB", "VERY~NJG.DWG",
                                   "AB~VXI.DWG", "~EG5.HID"}));
  using Set = std::set<std::string>;
  // Names that DOS cannot hold by their aliases.
  EXPECT_EQ(NameSet("*.*", 0),
            (Set{"HOUSE.DWG", "PLAN.DWG", "NOTES", "VERY~NJG.DWG", "AB~VXI.DWG", "~EG5.HID"}));
  EXPECT_EQ(NameSet("\\*.*", kAttrDirectory), (Set{"JOBS", "TOOLS", "AUTOEXEC.BAT", "LONG~NEH"}));
  // A bare root has no last name to match, so nothing is found, although "\*.*" lists the root's
  // entries.
  EXPECT_EQ(NameSet("c:\\", kAttrDirectory), Set{});
  // A star without a dot matches only names without an extension: NOTES and SUB, but not
  // HOUSE.DWG. The other way round, "notes.*" below does find NOTES.
  EXPECT_EQ(NameSet("*", kAttrDirectory), (Set{".", "..", "NOTES", "SUB"}));
  EXPECT_EQ(NameSet("*.dwg", kAttrDirectory),
            (Set{"HOUSE.DWG", "PLAN.DWG", "VERY~NJG.DWG", "AB~VXI.DWG"}));
  EXPECT_EQ(NameSet("very*.*", 0), Set{"VERY~NJG.DWG"});
  EXPECT_EQ(NameSet("*~*.hid", 0), Set{"~EG5.HID"});
  EXPECT_EQ(NameSet("h*.D?G", 0), Set{"HOUSE.DWG"});
  // At the end of a name a question mark may also stand for no character: five of them match both
  // HOUSE and PLAN, four match only PLAN.
  EXPECT_EQ(NameSet("?????.dwg", 0), (Set{"HOUSE.DWG", "PLAN.DWG"}));
  EXPECT_EQ(NameSet("????.dwg", 0), Set{"PLAN.DWG"});
  EXPECT_EQ(NameSet("notes.*", 0), Set{"NOTES"});
  EXPECT_EQ(NameSet("NOTES", 0), Set{"NOTES"});
  EXPECT_EQ(NameSet("house", 0), Set{});
  // Patterns are compared with the DOS names, so the host's spelling finds nothing where "very*.*"
  // finds the alias.
  EXPECT_EQ(NameSet("verylongname.dwg", 0), Set{});
  // SUB is there, but a mask of 0 does not ask for directories.
  EXPECT_EQ(NameSet("sub", 0), Set{});
  EXPECT_EQ(NameSet("..", kAttrDirectory), Set{".."});
  EXPECT_EQ(NameSet("C:\\JOBS\\*.*", kAttrDirectory), (Set{".", "..", "A1"}));
  EXPECT_EQ(NameSet("f:*.*", kAttrDirectory), Set{});
}

TEST_F(FileSpecTest, SearchRecordsCarryAttributesTimesAndSizes) {
  // Without write permission the file shows the read-only bit beside the archive bit: 0x20 + 0x01
  // = 0x21.
  ASSERT_EQ(chmod(Host("c/Jobs/A1/plan.dwg").c_str(), 0444), 0);
  int fd = open(Host("c/Jobs/A1/big.dat").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The length does not fit in the int32_t of SearchSize, whose largest value is 2,147,483,647;
  // such a size is reported as -1, not as a cut number.
  ASSERT_EQ(ftruncate(fd, 5'000'000'000), 0);  // sparse
  close(fd);
  const struct {
    const char* name;
    uint8_t attribute;
    const char* date;
    const char* time;
    int32_t size;
  } cases[] = {
      {"house.dwg", 0x20, "03-15-1993", "09:05:06", 1234},
      {"plan.dwg", 0x21, "12-31-2001", "23:59:58", 0},
      {"notes", 0x20, "01-01-1980", "00:00:00", 10},
      {"sub", 0x10, nullptr, nullptr, 0},
      {"big.dat", 0x20, nullptr, nullptr, -1},
  };
  for (const auto& c : cases) {
    SearchRecord record;
    ASSERT_EQ(FindFirst(record, c.name, kAttrDirectory), 0) << c.name;
    EXPECT_EQ(SearchAttribute(record), c.attribute) << c.name;
    // A null date leaves both date and time unchecked, as for big.dat, whose time is that of the
    // test run.
    if (c.date != nullptr) {
      EXPECT_EQ(SearchDate(record), c.date) << c.name;
      EXPECT_EQ(SearchTime(record), c.time) << c.name;
    }
    EXPECT_EQ(SearchSize(record), c.size) << c.name;
    // A name without wildcards matches one entry. The second call shows that a finished record can
    // be asked again and keeps giving 18.
    EXPECT_EQ(FindNext(record), 18);
    EXPECT_EQ(FindNext(record), 18);
  }
}

TEST_F(FileSpecTest, SearchesReportThePlatformCodes) {
  SearchRecord record;
  // An empty pattern gives 2. A directory part that is missing, is a file, has a wildcard or lies
  // on an unmapped drive gives 3. 18 means that the directory was searched and nothing in it
  // matched.
  EXPECT_EQ(FindFirst(record, "", 0x10), 2);
  EXPECT_EQ(FindFirst(record, "nodir\\*.*", 0x10), 3);
  EXPECT_EQ(FindFirst(record, "house.dwg\\*.*", 0x10), 3);
  EXPECT_EQ(FindFirst(record, "q:\\*.*", 0x10), 3);
  EXPECT_EQ(FindFirst(record, "s*\\*.*", 0x10), 3);
  EXPECT_EQ(FindFirst(record, "*.xyz", 0x10), 18);
  // Names DOS refuses, and wildcards anywhere but in the last name, before any host call.
  for (const char* refused : {"a b.dwg", "a<b", "\\jo?s\\*.*", "*\\x", "a|b\\*.*", "x:y"}) {
    EXPECT_EQ(FindFirst(record, refused, 0x10), 3) << refused;
  }
  // The 8 characters are "sub", the zero byte and "\*.*". Cut at the zero byte, the pattern would
  // name the directory sub and find it.
  EXPECT_EQ(FindFirst(record, std::string("sub\0\\*.*", 8), 0x10), 3);
  // Blanks at the end of each name do not count.
  ASSERT_EQ(FindFirst(record, "\\jobs  \\a1 \\h*.dwg  ", 0), 0);
  EXPECT_EQ(SearchName(record), "HOUSE.DWG");
  EXPECT_TRUE(DirectoryExists("\\tools   "));
  // Only blanks at the end of a name are dropped; one inside it makes the name invalid.
  EXPECT_FALSE(DirectoryExists("\\to ols"));

  // A search goes on undisturbed by the services that search on their own.
  ASSERT_EQ(FindFirst(record, "*.dwg", 0), 0);
  // The place of the search must live in the record, as the two calls below do lookups of their
  // own between FindFirst and FindNext.
  std::string first = SearchName(record);
  EXPECT_TRUE(DirectoryExists("sub"));
  EXPECT_EQ(CHKFSPEC("sub", "").code, 0);
  std::set<std::string> found{first};
  while (FindNext(record) == 0) found.insert(SearchName(record));
  // HOUSE, PLAN and the aliases VERY~NJG and AB~VXI: the first one found and the three that follow
  // the interruption.
  EXPECT_EQ(found.size(), 4u);
}

TEST_F(FileSpecTest, DeviceErrorsBecomeCodesFrom19) {
  // EACCES and EXDEV are here for contrast: they are no device errors and keep the ordinary codes
  // 5 and 17.
  const std::pair<int, int> cases[] = {
      {EROFS, 19}, {ENOMEDIUM, 21}, {ENXIO, 21}, {EIO, 31}, {EACCES, 5}, {EXDEV, 17},
  };
  for (auto [error, code] : cases) EXPECT_EQ(dos::CriticalErrorGuard(error, Host("x")), code);
  // ENOENT alone does not tell which name is missing, so the directory decides: c is there, which
  // leaves the file missing, 2; nodir is not, which makes it the path, 3.
  EXPECT_EQ(dos::CriticalErrorGuard(ENOENT, Host("c/x")), 2);
  EXPECT_EQ(dos::CriticalErrorGuard(ENOENT, Host("nodir/x")), 3);
}

TEST_F(FileSpecTest, CurrentDirectoryAndSetDrive) {
  // An empty argument means the current drive. The result has no drive letter but always its
  // leading backslash, so a root gives "\" and an empty result is left for a drive that is not
  // mapped.
  EXPECT_EQ(CurrentDirectory(""), "\\JOBS\\A1");
  EXPECT_EQ(CurrentDirectory("c"), "\\JOBS\\A1");
  EXPECT_EQ(CurrentDirectory("F:"), "\\");
  EXPECT_EQ(CurrentDirectory("Q"), "");
  SetDrive("");
  SetDrive("Q");
  EXPECT_EQ(CurrentDrive(), 'C');
  // Only the letter counts: the path after it need not exist and is not entered, so F stays at its
  // root.
  SetDrive("f:\\whatever");
  EXPECT_EQ(CurrentDrive(), 'F');
  EXPECT_EQ(CurrentDirectory(""), "\\");
  // F is current here, yet C's directory changes, because the path names its drive.
  dos::ChangeDirectory("C:\\");
  EXPECT_EQ(CurrentDirectory("C"), "\\");
}

TEST_F(FileSpecTest, RenameFileMovesWithinADriveAndNeverReplaces) {
  // The cases run in order on the same files: house.dwg becomes h2.dwg and then sub\h3.dwg, and
  // plan.dwg must outlast every refusal until it becomes p2.dwg. An existing target gives 5 in
  // either case, another drive 17, an empty or missing source 2, and a refused name 3.
  const struct {
    std::string from;
    std::string to;
    int code;
  } cases[] = {
      {"house.dwg", "h2.dwg", 0},    {"H2.DWG", "sub\\h3.dwg", 0}, {"missing", "x", 2},
      {"nodir\\a", "x", 3},          {"plan.dwg", "notes", 5},     {"plan.dwg", "NOTES", 5},
      {"plan.dwg", "f:\\p.dwg", 17}, {"plan.dwg", "nodir\\p", 3},  {"", "x", 2},
      {"plan.dwg", "", 2},           {"q:\\plan.dwg", "q:x", 3},   {"plan.dwg", "p|n.dwg", 3},
      {"plan.dwg", "p*.dwg", 3},     {"plan.dwg ", "p2.dwg  ", 0}, {"p2.dwg", {"p3\0.dwg", 7}, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(RenameFile(c.from, c.to), c.code) << c.from;
  struct stat st;
  EXPECT_EQ(stat(Host("c/Jobs/A1/Sub/h3.dwg").c_str(), &st), 0);
  // 1234 bytes is the size of house.dwg, so the file arrived whole after two renames. The 10 bytes
  // of Notes below show that the empty plan.dwg did not replace it.
  EXPECT_EQ(st.st_size, 1234);
  EXPECT_EQ(stat(Host("c/Jobs/A1/Notes").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 10);
  EXPECT_EQ(stat(Host("c/Jobs/A1/p2.dwg").c_str(), &st), 0);
}

TEST_F(FileSpecTest, ProgramPathIsTheDosPathOfTheRunningProgram) {
  char exe[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(length, 0);
  // readlink writes no ending zero, so the string is built from the length it returns.
  std::string path(exe, static_cast<size_t>(length));
  std::string dir = path.substr(0, path.rfind('/'));
  std::string named = path.substr(path.rfind('/') + 1), name = named;
  std::transform(name.begin(), name.end(), name.begin(), ::toupper);
  // Drive P is mapped to the program's own directory, so only the file name follows the root. Once
  // P is gone, the program lies on no drive and its path is empty.
  UseDrives("C=" + Host("c") + ";P=" + dir);
  EXPECT_EQ(ProgramPath(), "P:\\" + name);
  EXPECT_EQ(ProgramPathAsNamed(), "P:\\" + named);
  UseDrives("C=" + Host("c"));
  EXPECT_EQ(ProgramPath(), "");
}

// A site's wrapper names its program directory; the program then reports itself there, under
// its own file's name. A relative or empty value is no place and changes nothing.
TEST_F(FileSpecTest, ProgramPathTakesTheDirectoryThatTheWrapperNames) {
  char exe[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(length, 0);
  std::string path(exe, static_cast<size_t>(length));
  std::string named = path.substr(path.rfind('/') + 1), name = named;
  std::transform(name.begin(), name.end(), name.begin(), ::toupper);
  // The directory stays empty: the program's file is not in it, so only the variable can place the
  // program there.
  std::filesystem::create_directories(Host("c/Site/Tarvelin"));
  UseDrives("C=" + Host("c"));
  struct Case {
    std::string value;
    std::string programPath;
  };
  const Case cases[] = {
      {Host("c/Site/Tarvelin"), "C:\\SITE\\TARVELIN\\" + name},
      {Host("c/Site/Tarvelin") + "//", "C:\\SITE\\TARVELIN\\" + name},
      {"c/Site/Tarvelin", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    setenv("TARVELIN_PROGRAM_DIR", c.value.c_str(), 1);
    EXPECT_EQ(ProgramPath(), c.programPath) << c.value;
  }
  setenv("TARVELIN_PROGRAM_DIR", Host("c/Site/Tarvelin").c_str(), 1);
  EXPECT_EQ(ProgramPathAsNamed(), "C:\\Site\\Tarvelin\\" + named);
  // The variable changes the DOS path that is reported; the host path remains that of the file
  // really running.
  EXPECT_EQ(dos::ExecutableHostPath(), path);
  // The environment belongs to the whole process, so the value would otherwise reach later tests
  // that run in it.
  unsetenv("TARVELIN_PROGRAM_DIR");
}

}  // namespace

namespace {

// An entry that cannot be examined is passed over; the search goes on to the end.
TEST_F(FileSpecTest, EntriesThatCannotBeExaminedDoNotEndASearch) {
  // Three kinds of broken entry follow: LOOP leads to itself, BEHIND.DWG goes through a directory
  // closed by mode 0, and GONE.DWG has no target. No x.dwg is ever made in locked, so BEHIND.DWG
  // leads nowhere even for a user whom modes do not stop.
  MakeDir("c/Jobs/A1/Sub/locked");
  ASSERT_EQ(symlink("LOOP", Host("c/Jobs/A1/Sub/LOOP").c_str()), 0);
  ASSERT_EQ(symlink("locked/x.dwg", Host("c/Jobs/A1/Sub/BEHIND.DWG").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE", Host("c/Jobs/A1/Sub/GONE.DWG").c_str()), 0);
  for (int i = 0; i < 20; ++i) MakeFile("c/Jobs/A1/Sub/D" + std::to_string(i) + ".DWG", 1, 0);
  ASSERT_EQ(chmod(Host("c/Jobs/A1/Sub/locked").c_str(), 0), 0);
  std::set<std::string> found = NameSet("sub\\*.dwg", 0);
  chmod(Host("c/Jobs/A1/Sub/locked").c_str(), 0755);
  // Exactly the D files: BEHIND.DWG matches the pattern as well, and listing it would make 21.
  EXPECT_EQ(found.size(), 20u);
  EXPECT_FALSE(found.contains("GONE.DWG"));
  EXPECT_EQ(NameSet("sub\\loop", 0), std::set<std::string>{});
}

// Every service reaches an aliased entry through its alias, in any case, and only through it.
TEST_F(FileSpecTest, AliasesReachTheirHostEntriesThroughEveryService) {
  // The sizes tell the files apart below: 3 bytes here, 1234 in House.DWG, 7 in the drawing in
  // Ground floor.
  MakeFile("c/Jobs/A1/HOUSE.DWG", 3, 0);
  MakeDir("c/Jobs/A1/Ground floor");
  MakeFile("c/Jobs/A1/Ground floor/Roof plan.dxf", 7, 0);
  EXPECT_TRUE(FileExists("very~njg.dwg"));
  // The long name cut to eight letters is not what a listing shows, so it reaches nothing.
  EXPECT_FALSE(FileExists("verylong.dwg"));
  EXPECT_TRUE(DirectoryExists("GROU~MBO"));
  EXPECT_EQ(CHKFSPEC("grou~mbo", "").full, "C:\\JOBS\\A1\\GROU~MBO\\*.*");
  EXPECT_EQ(NameSet("grou~mbo\\*.*", 0), std::set<std::string>{"ROOF~5IQ.DXF"});
  EXPECT_EQ(
      dos::OpenShared("GROU~MBO\\roof~5iq.dxf", dos::Access::Read, dos::Sharing::DenyNone).Size(),
      7);
  // House.DWG lost its plain name to HOUSE.DWG; it keeps its contents under its alias.
  EXPECT_EQ(dos::OpenShared("house.dwg", dos::Access::Read, dos::Sharing::DenyNone).Size(), 3);
  EXPECT_EQ(dos::OpenShared("hous~3db.dwg", dos::Access::Read, dos::Sharing::DenyNone).Size(),
            1234);
  // A file created under an alias's name is the aliased file, never a new one beside it.
  dos::OpenShared("HOUS~3DB.DWG", dos::Access::Write, dos::Sharing::DenyNone,
                  dos::Disposition::OpenOrCreate)
      .WriteAt(0, "x");
  struct stat st;
  // No host entry has the alias as its real name, so the write went into House.DWG.
  EXPECT_NE(stat(Host("c/Jobs/A1/HOUS~3DB.DWG").c_str(), &st), 0);
  // Source and target are the same entry, a b.dwg, and even that counts as a target that exists.
  EXPECT_EQ(RenameFile("ab~vxi.dwg", "AB~VXI.DWG"), 5);  // a rename never replaces
  EXPECT_EQ(RenameFile("ab~vxi.dwg", "BLANK.DWG"), 0);
  EXPECT_EQ(stat(Host("c/Jobs/A1/BLANK.DWG").c_str(), &st), 0);
  dos::ChangeDirectory("grou~mbo");
  // The DOS side keeps the alias as the directory's name, while the host's working directory below
  // has the real one.
  EXPECT_EQ(CurrentDirectory(""), "\\JOBS\\A1\\GROU~MBO");
  char cwd[PATH_MAX];
  EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), Host("c/Jobs/A1/Ground floor"));
  dos::RemoveFile("ROOF~5IQ.DXF");
  EXPECT_NE(stat(Host("c/Jobs/A1/Ground floor/Roof plan.dxf").c_str(), &st), 0);
  // The alias leads to .hidden, so the name is taken although the host has no entry spelt that
  // way.
  EXPECT_THROW(dos::MakeDirectory("..\\~eg5.hid"), RunError);
}

}  // namespace
