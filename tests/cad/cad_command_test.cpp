/*
 * Tests how the CAD command line is split into words and how a drawing's name becomes a full DOS
 * path. The first test parses and fills in commands as plain text; the second needs a temporary
 * site with drives.
 */
#include <gtest/gtest.h>

#include "cad/drawing_files.h"
#include "cad/open_command.h"
#include "tests/support/temp_site.h"
#include "util/run_error.h"

namespace {

using Words = std::vector<std::string>;

TEST(CadCommand, WordsAndTheirPlaceholders) {
  struct Case {
    const char* file;
    std::string drawing;
    std::string script;
    Words arguments;
  };
  // Only the first line counts, blanks and tabs separate words, and a placeholder with an empty
  // value drops its word: "librecad %f" with no drawing gives just "librecad".
  const Case cases[] = {
      {"librecad %f\n", "/j/My house.dxf", "", {"librecad", "/j/My house.dxf"}},
      {"librecad %f\r\nsecond line\r\n", "", "", {"librecad"}},
      {"  /opt/Cad\\Bin/cad\t-x  %s %f", "/d", "/s", {"/opt/Cad\\Bin/cad", "-x", "/s", "/d"}},
      // Only whole words are placeholders.
      {"cad --file=%f %%f", "/d", "", {"cad", "--file=%f", "%%f"}},
      {"cad %f", "$(rm -rf ~); x", "", {"cad", "$(rm -rf ~); x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandArguments(ParseCadCommand(c.file), c.drawing, c.script), c.arguments)
        << c.file;
  }
  EXPECT_TRUE(ParseCadCommand("cad %s").takesScript);
  EXPECT_FALSE(ParseCadCommand("cad %f").takesScript);
  // Nothing at all, a blank first line above a usable second one, and a placeholder where the
  // program belongs.
  for (const char* refused : {"", " \t\r\n cad", "%f cad"}) {
    try {
      ParseCadCommand(refused);
      ADD_FAILURE() << refused;
    } catch (const RunError& refusal) {
      EXPECT_EQ(refusal.code, kErrRefused) << refused;
    }
  }
}

class DrawingPath : public TempSite {};

TEST_F(DrawingPath, TheExtensionNamedOrTheSites) {
  MakeDir("c/jobs");
  UseDrives("C=" + Host("c") + ";D=" + Host("f"));
  struct Case {
    const char* name;
    const char* path;
  };
  // The dot in "jobs.old" belongs to a directory, so the name still gets .DXF.
  const Case cases[] = {
      {"house", "C:\\HOUSE.DXF"},
      {"house.dwg", "C:\\HOUSE.DWG"},
      {"d:\\proj\\flat", "D:\\PROJ\\FLAT.DXF"},
      {"c:\\jobs.old\\flat", "C:\\JOBS.OLD\\FLAT.DXF"},
      {"d:flat", "D:\\FLAT.DXF"},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawingDosPath(c.name, ".dxf"), c.path) << c.name;
}

}  // namespace
