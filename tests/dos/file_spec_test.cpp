// File specifications checked and split, with the current drive C and the current directory
// \JOBS\A1.
#include "util/file_spec.h"

#include "temp_drive.h"
#include "util/file_services.h"

namespace {

using FileSpecTest = TempDrive;

// Rows with code -1 or 1 leave full empty, because the loop skips that comparison for them. Code 2
// still comes with a completed path, so those rows give one.
struct CheckCase {
  const char* input;
  const char* ext;
  const char* full;  // compared only for codes 0 and 2
  int code;
};

TEST_F(FileSpecTest, ChkfspecCompletesAndChecksSpecifications) {
  // Only because this directory exists do "sub" and "sub\deep" complete to \*.*. "house" names no
  // directory, so it is taken as a file and gets the default extension.
  MakeDir("c/Jobs/A1/Sub/Deep");
  // The default extension is used only when the name has no dot: "house" gives HOUSE.DWG, while
  // "house." stays HOUSE. with nothing after it. A name over eight characters fails without an
  // extension but is cut with one, so "verylongname" gives -1 and "verylongname.dwg" gives
  // VERYLONG.DWG. From \JOBS\A1 two steps up reach the root, so "..\..\.." gives -1.
  const CheckCase cases[] = {
      {"house", ".dwg", "C:\\JOBS\\A1\\HOUSE.DWG", 0},
      {"house", "DWG", "C:\\JOBS\\A1\\HOUSE.DWG", 0},
      {"house", ".dwgx", "C:\\JOBS\\A1\\HOUSE.DWG", 0},
      {"house", "", "C:\\JOBS\\A1\\HOUSE.", 0},
      {"house.", ".dwg", "C:\\JOBS\\A1\\HOUSE.", 0},
      {"..\\x.dwg", ".dwg", "C:\\JOBS\\X.DWG", 0},
      {"\\", ".dwg", "C:\\*.*", 0},
      {"C:", ".dwg", "C:\\JOBS\\A1\\*.*", 0},
      {"c:\\", ".dwg", "C:\\*.*", 0},
      {"sub", ".dwg", "C:\\JOBS\\A1\\SUB\\*.*", 0},
      {"sub\\deep", ".dwg", "C:\\JOBS\\A1\\SUB\\DEEP\\*.*", 0},
      {"\\tools\\", ".dwg", "C:\\TOOLS\\*.*", 0},
      {".", ".dwg", "C:\\JOBS\\A1\\*.*", 0},
      {"..", ".dwg", "C:\\JOBS\\*.*", 0},
      {"*.*", ".dwg", "C:\\JOBS\\A1\\*.*", 0},
      {"h?use", ".dwg", "C:\\JOBS\\A1\\H?USE.DWG", 0},
      {"my file", ".dwg", "C:\\JOBS\\A1\\MY FILE.DWG", 0},
      {"verylongname", ".dwg", "", -1},
      {"verylongname.dwg", ".dwg", "C:\\JOBS\\A1\\VERYLONG.DWG", 0},
      {"house.dwgx", ".dwg", "C:\\JOBS\\A1\\HOUSE.DWG", 0},
      {"a.b.c", ".dwg", "", -1},
      {"a.bcd.e", ".dwg", "C:\\JOBS\\A1\\A.BCD", 0},
      {"sub.x.y\\a", ".dwg", "", -1},
      {"sub\\..\\house", ".dwg", "C:\\JOBS\\A1\\HOUSE.DWG", 0},
      {"sub/b.dwg", ".dwg", "C:\\JOBS\\A1\\SUB\\B.DWG", 0},
      {"a/b.dwg", ".dwg", "C:\\JOBS\\A1\\A\\B.DWG", 2},
      {"nodir\\x.dwg", ".dwg", "C:\\JOBS\\A1\\NODIR\\X.DWG", 2},
      {"\\nodir\\", ".dwg", "C:\\NODIR\\*.*", 2},
      {"\\longdirectoryname\\x", ".dwg", "C:\\LONGDIRE\\X.DWG", 2},
      {"f:x", ".dwg", "F:\\X.DWG", 0},
      {"F:\\", ".dwg", "F:\\*.*", 0},
      {"q:x.dwg", ".dwg", "", 1},
      {"Q:", ".dwg", "", 1},
      {"Q:\\JOBS\\", ".dwg", "Q:\\JOBS\\*.*", 2},
      {"C:\\..", ".dwg", "", -1},
      {"..\\..\\..", ".dwg", "", -1},
      {"a\\\\b", ".dwg", "", -1},
      {"\\\\x", ".dwg", "", -1},
      {"x:y:z", ".dwg", "", -1},
      {"ab:c", ".dwg", "", -1},
      {"", ".dwg", "", -1},
      {"a<b", ".dwg", "", -1},
      {"a>b", ".dwg", "", -1},
      {"a+b", ".dwg", "", -1},
      {"a,b", ".dwg", "", -1},
      {"a;b", ".dwg", "", -1},
      {"a=b", ".dwg", "", -1},
      {"a[b]", ".dwg", "", -1},
      {"a|b", ".dwg", "", -1},
      {"a\"b", ".dwg", "", -1},
      {"a\x1f", ".dwg", "", -1},
      {"a\x7f", ".dwg", "", -1},
  };
  for (const CheckCase& c : cases) {
    CheckedFileSpec checked = CHKFSPEC(c.input, c.ext);
    EXPECT_EQ(checked.code, c.code) << c.input;
    if (c.code == 0 || c.code == 2) {
      EXPECT_EQ(checked.full, c.full) << c.input;
    }
  }
  // Rows that name F:, Q: or a parent directory must not move the current drive or directory, or
  // later relative rows would resolve elsewhere.
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(CurrentDirectory(""), "\\JOBS\\A1");
}

TEST_F(FileSpecTest, ParsefspSplitsDriveDirectoryAndName) {
  const struct {
    const char* input;
    const char* drive;
    const char* directory;
    const char* name;
  } cases[] = {
      {"C:\\JOBS\\HOUSE.DWG", "C", "\\JOBS", "HOUSE.DWG"},
      {"A:\\X.DWG", "A", "\\", "X.DWG"},
      {"HOUSE.DWG", "", "", "HOUSE.DWG"},
      {"C:", "C", "", ""},
      {"c:x", "c", "", "x"},
      {"\\TOOLS\\TARVELIN.EXE", "", "\\TOOLS", "TARVELIN.EXE"},
      {"C:\\A\\B\\", "C", "\\A\\B", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    FileSpecParts parts = PARSEFSP(c.input);
    EXPECT_EQ(parts.drive, c.drive) << c.input;
    EXPECT_EQ(parts.directory, c.directory) << c.input;
    EXPECT_EQ(parts.name, c.name) << c.input;
  }
}

}  // namespace
