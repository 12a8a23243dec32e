// The drawing selection on a headless screen over a job directory of drawings of known dates
// and sizes. A completed choice ends the process, so those run in a forked child.
#include "launcher/drawing_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "tests/launcher/drawing_site.h"
#include "util/dos/dos_fs.h"

namespace {

// SetUp's dates decide this order. The directories come first, PROTO of 1992 before "..", which is
// c/jobs of 1995. The files follow even where they are older: BASE 1990, HOUSE 1993, PLOT 1999,
// NOTES 2001, PLAN 2044.
TEST_F(DrawingScreenTest, TheWindowItsLinesAndTheListSortedAsConfigured) {
  launcherState.settings.sortMode = 2;
  // The keys are queued before the call, because the screen runs in this same thread until it
  // reads the Esc that leaves it.
  Keys({KeyEsc});
  terminal.frames.clear();
  DrawingSelectionScreen();
  const PresentedFrame* shown = LastFrameWith(7, 13, "Sorted by Date");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(ListedNames(*shown),
            (Names{"PROTO", "..", "BASE.DWG", "HOUSE.DWG", "PLOT.SCR", "NOTES.TXT", "PLAN.DWG"}));
  // In code page 437 the two bytes are box-drawing characters that join the title to the window's
  // top line.
  EXPECT_TRUE(LastFrameWith(4, 33, "\xB5 File selection \xC6"));
  // Two directories and five files make seven. The blanks after the path are compared too, so the
  // padded field is checked.
  EXPECT_TRUE(LastFrameWith(6, 13, "File listing   1 of   7 within C:\\JOBS\\J1                "));
  EXPECT_TRUE(LastFrameWith(20, 13, "ENTER selects DWG, SCR or <DIR>     SPACEBAR for new DWG"));
  EXPECT_TRUE(LastFrameWith(21, 13, "Sorting keys:   F2 None    F3 Name    F4 Date    F5 Size "));
  // Esc wipes the window area to light grey on blue.
  EXPECT_EQ(TextAt(9, 16, 12), std::string(12, ' '));
  // The high digit of an attribute is the background, the low one the text: 1 is blue, 7 light
  // grey.
  EXPECT_EQ(AttrAt(9, 16), 0x17);
  EXPECT_EQ(launcherState.settings.sortMode, 2);
}

TEST_F(DrawingScreenTest, SortKeysListTheDirectoryAgain) {
  struct Case {
    std::string key;
    std::string rowSeven;
    Names names;  // directories first in every sorted order
  };
  const Case cases[] = {
      {KeyF3,
       "Sorted by Name",
       {"..", "PROTO", "BASE.DWG", "HOUSE.DWG", "NOTES.TXT", "PLAN.DWG", "PLOT.SCR"}},
      {KeyF4,
       "Sorted by Date",
       {"PROTO", "..", "BASE.DWG", "HOUSE.DWG", "PLOT.SCR", "NOTES.TXT", "PLAN.DWG"}},
      {KeyF5,
       "Sorted by Size",
       {"..", "PROTO", "PLAN.DWG", "PLOT.SCR", "BASE.DWG", "NOTES.TXT", "HOUSE.DWG"}},
  };
  for (const Case& c : cases) {
    // Each round starts unsorted, so the label looked for below has to come from the sort key and
    // not from the settings.
    launcherState.settings.sortMode = 0;
    terminal.frames.clear();
    // Down takes the bar off the first entry, so that the sort key has a position to reset.
    Keys({KeyDown, c.key, KeyEsc});
    DrawingSelectionScreen();
    const PresentedFrame* shown = LastFrameWith(7, 13, c.rowSeven);
    ASSERT_NE(shown, nullptr) << c.rowSeven;
    Names names = ListedNames(*shown);
    // Directories tie when sorted by size, so their order among themselves is not fixed. Sorting
    // the first two names puts ".." before PROTO, as the table has them; the files, of 5, 40, 77,
    // 300 and 1234 bytes, stay as shown.
    if (c.key == KeyF5) std::sort(names.begin(), names.begin() + 2);  // equal sizes
    EXPECT_EQ(names, c.names) << c.rowSeven;
    EXPECT_TRUE(LastFrameWith(6, 13, "File listing   1 of   7")) << "starts at the first entry";
  }
  // F2: the directory's own order, and no sort named.
  terminal.frames.clear();
  // The loop leaves the mode of its last case, F5, in the settings, so F2 has a sort to switch
  // off.
  Keys({KeyF2, KeyEsc});
  DrawingSelectionScreen();
  // Fourteen blanks cover the width of "Sorted by Name", so no part of a label may be left on the
  // row.
  const PresentedFrame* shown = LastFrameWith(7, 13, std::string(14, ' '));
  ASSERT_NE(shown, nullptr);
  // The order of the other entries depends on the host's file system, so the first name alone is
  // checked.
  EXPECT_EQ(ListedNames(*shown).front(), "..");
  EXPECT_EQ(launcherState.settings.sortMode, 0);
}

TEST_F(DrawingScreenTest, DirectoriesAndTheParentAndFilesThatAreNoDrawings) {
  // In name order PROTO is on row 10.
  Keys({KeyDown, KeyEnter});
  // Keys appends to the queue, so this Esc is read after the Enter that opened PROTO.
  Keys({KeyEsc});
  DrawingSelectionScreen();
  EXPECT_EQ(dos::CurrentDir('C'), "JOBS\\J1\\PROTO");
  // The two entries are ".." and PROTO.DWG. The assertion also guards the dereference that
  // follows, which looks for a shorter form of the same text.
  ASSERT_TRUE(LastFrameWith(6, 13, "File listing   1 of   2 within C:\\JOBS\\J1\\PROTO"));
  EXPECT_EQ(ListedNames(*LastFrameWith(6, 13, "File listing   1 of   2")),
            (Names{"..", "PROTO.DWG"}));

  // ".." leads up twice, each time to the first entry of the parent.
  Keys({KeyEnter, KeyEnter, KeyEsc});
  DrawingSelectionScreen();
  EXPECT_EQ(dos::CurrentDir('C'), "JOBS");
  // The two blanks after the path matter: without them "C:\JOBS" would also match the start of
  // "C:\JOBS\J1". The two entries here are ".." and J1.
  EXPECT_TRUE(LastFrameWith(6, 13, "File listing   1 of   2 within C:\\JOBS  "));
  EXPECT_FALSE(HostFileExists(Host("c/tmp/loadacad.bat")));
}

TEST_F(DrawingScreenTest, EnterOnATextFileDoesNothing) {
  // Four times Down leads from entry 1 to entry 5. In name order that is NOTES.TXT, after "..",
  // PROTO, BASE and HOUSE.
  Keys({KeyDown, KeyDown, KeyDown, KeyDown, KeyEnter, KeyEsc});
  terminal.frames.clear();
  DrawingSelectionScreen();
  EXPECT_TRUE(LastFrameWith(6, 13, "File listing   5 of   7"));
  EXPECT_EQ(dos::CurrentDir('C'), "JOBS\\J1");
  // A completed choice writes this record, so its absence shows that Enter chose nothing.
  EXPECT_FALSE(HostFileExists(Host("c/tmp/TARVELIN.TMP")));
}

// Drive G is an empty directory, yet its root lists "..". Enter on it must neither change the
// drive nor read the directory a second time.
TEST_F(DrawingScreenTest, ParentOfAnEmptyDriveRootDoesNothing) {
  ASSERT_TRUE(dos::SelectDrive('G'));
  Keys({KeyEnter, KeyEnter, KeyEsc});
  terminal.frames.clear();
  DrawingSelectionScreen();
  const PresentedFrame* shown = LastFrameWith(6, 13, "File listing   1 of   1 within G:\\");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(ListedNames(*shown), (Names{".."}));
  EXPECT_EQ(dos::CurrentDriveLetter(), 'G');
  int loads = 0;
  for (const PresentedFrame& frame : terminal.frames) {
    // A cell is two bytes, character then attribute, and a row has 80 cells, so this is the
    // character at row 13, column 24. Each frame with an L there counts as one reading of the
    // directory.
    loads += frame.cells[((13 - 1) * 80 + 23) * 2] == 'L';  // "Loading and sorting"
  }
  EXPECT_EQ(loads, 1) << "read once, never again for \"..\"";
  ASSERT_TRUE(dos::SelectDrive('C'));
}

TEST_F(DrawingScreenTest, NewDrawingEntriesThatAreRefused) {
  struct Case {
    std::string entry;
    std::string message;
  };
  // An entry has the form drawing=prototype, and either side can be the cause of the refusal.
  // Drive Q is not among the drives C, F and G that SetUp defines.
  const Case cases[] = {
      {"two words", "Invalid file specification."},
      {"house*", "Invalid file specification."},
      {"hou?e", "Invalid file specification."},
      {"flat=pro to", "Invalid file specification."},
      {"flat=*.dwg", "Invalid file specification."},
      {"a+b", "Invalid file specification."},
      {"=base", "Invalid file specification."},
      {"proto", "Invalid file specification."},  // a directory: its name is *.*
      {"q:flat", "Invalid drive specification."},
      {"\\nowhere\\flat", "Subdirectory does not exist."},
      {"flat=missing", "Prototype not found."},
      {"flat=\\nowhere\\base", "Subdirectory does not exist."},
  };
  // The helper sends two Escs after the entry, one for the prompt, which stays open after a
  // refusal, and one for the screen.
  for (const Case& c : cases) ExpectNewDrawingRefused(c.entry, c.message);
}

TEST_F(DrawingScreenTest, EscInThePromptRestoresTheScreenWithTheSameSelection) {
  // The bar goes to entry 3, which is on row 11 because the list starts on row 9.
  Keys({KeyDown, KeyDown, KeySpace});
  // The wildcard makes the entry invalid, so the Esc that follows is read by a prompt that has
  // already refused something.
  Type("x*\r");
  Keys({KeyEsc});
  Keys({KeyEsc});
  terminal.frames.clear();
  DrawingSelectionScreen();
  // The prompt is written over the key line on row 20, so a frame can show one of the two but not
  // both.
  const PresentedFrame* restored = LastFrameWith(20, 13, "ENTER selects DWG");
  ASSERT_NE(restored, nullptr);
  // The added 1 picks the attribute byte of column 16. 0x71 is blue on light grey, the window's
  // 0x17 reversed.
  EXPECT_EQ(restored->cells[((11 - 1) * 80 + 15) * 2 + 1], 0x71) << "the bar on row 11";
  EXPECT_TRUE(LastFrameWith(6, 13, "File listing   3 of   7"));
  EXPECT_TRUE(LastFrameWith(20, 16, "Enter new drawing:"));
  EXPECT_TRUE(LastFrameWith(21, 35, "(Press ENTER for none)"));
}

TEST_F(DrawingChoiceTest, EachWayOfChoosing) {
  struct Case {
    std::vector<std::string> keys;
    std::string typed;
    std::string fileSelected;
    // The second line of the batch file, which starts the program.
    std::string line2;
    // What loadacad.scr holds, or "(none)" where the choice must not write one. It begins with 2
    // for an existing drawing and 1 for a new one.
    std::string script;
  };
  const std::string kStart = "c:\\acad\\acad.exe";
  const Case cases[] = {
      {{KeyDown, KeyDown, KeyDown, KeyEnter},
       "",
       "house.dwg",
       kStart + " house c:\\tmp\\loadacad.scr",
       "2 house\r\n"},
      {{KeyEnd, KeyEnter}, "", "plot.scr", kStart + " plot plot.scr", "(none)"},
      {{KeySpace}, "\r", "", kStart, "(none)"},
      // A file specification without a name is no drawing either.
      {{KeySpace}, ".dwg\r", "", kStart, "(none)"},
      {{KeySpace}, "flat\r", "flat.dwg", kStart + " flat c:\\tmp\\loadacad.scr", "1 flat\r\n"},
      {{KeySpace}, "Flat=\r", "flat.dwg", kStart + " flat c:\\tmp\\loadacad.scr", "1 flat=\r\n"},
      {{KeySpace},
       "f:\\proj\\flat=base\r",
       "flat.dwg",
       kStart + " flat c:\\tmp\\loadacad.scr",
       "1 f:\\proj\\flat=c:\\jobs\\j1\\base\r\n"},
      {{KeySpace},
       "\\jobs\\j1\\flat.dwg=proto\\proto\r",
       "flat.dwg",
       kStart + " flat c:\\tmp\\loadacad.scr",
       "1 flat=c:\\jobs\\j1\\proto\\proto\r\n"},
      // A rejected entry with "=" leaves no prototype behind.
      {{KeySpace},
       "flat=missing\rflat\r",
       "flat.dwg",
       kStart + " flat c:\\tmp\\loadacad.scr",
       "1 flat\r\n"},
  };
  for (const Case& c : cases) {
    // Some cases expect no script, and Script() reports "(none)" only if the file is absent, so
    // the one from the round before has to go.
    std::remove(Host("c/tmp/loadacad.scr").c_str());
    // The child takes keys from its own copy of the queue, and the parent's stays full. Hence
    // assign, which replaces the old keys, where Keys would append to them.
    terminal.keys.assign(c.keys.begin(), c.keys.end());
    Type(c.typed);
    // Backing out would make the child return 98, so 0 stands for a completed choice.
    ASSERT_EQ(Choose(), 0) << c.typed;
    // The line ends on both sides make this a match of the whole line, so an empty selection must
    // really have nothing after the equals sign.
    EXPECT_NE(Record().find("\r\nFile Selected=" + c.fileSelected + "\r\n"), std::string::npos)
        << c.typed << Record();
    EXPECT_EQ(Batch(), "@echo off\r\n" + c.line2 + "\r\nC:\\TARVELIN\\KORVASH.EXE /stop\r\n")
        << c.typed;
    EXPECT_EQ(Script(), c.script) << c.typed;
  }
}

// drawing=dxf,dwg: Enter opens both kinds, new drawings and prototypes are DXF, and the key
// line names the kinds.
TEST_F(DrawingChoiceTest, TheSitesDrawingExtensions) {
  MakeFile("c/jobs/j1/SITE.DXF", 10, LocalTime(2001, 1, 1, 0, 0, 0));
  // The prototype typed without an extension is looked up as DXF here, so a DXF has to exist
  // beside proto.dwg.
  MakeFile("c/jobs/j1/proto/proto.dxf", 9, LocalTime(1991, 1, 1, 0, 0, 0));
  // The order counts: the first extension is the default. So SITE.DXF goes into the script as
  // "site", while HOUSE.DWG keeps its extension as "house.dwg".
  launcherState.settings.drawingExtensions = {".dxf", ".dwg"};
  struct Case {
    std::vector<std::string> keys;
    std::string typed;
    std::string fileSelected;
    std::string script;
  };
  const Case cases[] = {
      // Sorted by name: .., proto, base, HOUSE, notes, plan, plot, SITE.
      {{KeyEnd, KeyEnter}, "", "site.dxf", "2 site\r\n"},
      {{KeyDown, KeyDown, KeyDown, KeyEnter}, "", "house.dwg", "2 house.dwg\r\n"},
      {{KeySpace}, "flat\r", "flat.dxf", "1 flat\r\n"},
      {{KeySpace}, "flat=proto\\proto\r", "flat.dxf", "1 flat=c:\\jobs\\j1\\proto\\proto\r\n"},
      {{KeySpace},
       "flat=proto\\proto.dwg\r",
       "flat.dxf",
       "1 flat=c:\\jobs\\j1\\proto\\proto.dwg\r\n"},
  };
  for (const Case& c : cases) {
    terminal.frames.clear();
    terminal.keys.assign(c.keys.begin(), c.keys.end());
    Type(c.typed);
    ASSERT_EQ(Choose(), 0) << c.typed;
    EXPECT_NE(Record().find("\r\nFile Selected=" + c.fileSelected + "\r\n"), std::string::npos)
        << c.typed << Record();
    // No script is removed between rounds. The expected texts all differ, so one left from an
    // earlier round could not pass.
    EXPECT_EQ(Script(), c.script) << c.typed;
  }
}

TEST_F(DrawingScreenTest, TheKeyLineNamesTheSitesDrawings) {
  struct Case {
    std::vector<std::string> extensions;
    std::string line;
  };
  // The lines have one width of 56 columns, with SPACEBAR at the same place. One or two extensions
  // are named, the three of the last case become "drawing", and the short "A" is padded to three
  // columns.
  const Case cases[] = {
      {{".dwg"}, "ENTER selects DWG, SCR or <DIR>     SPACEBAR for new DWG"},
      {{".dxf"}, "ENTER selects DXF, SCR or <DIR>     SPACEBAR for new DXF"},
      {{".dxf", ".dwg"}, "ENTER selects DXF, DWG, SCR, <DIR>  SPACEBAR for new DXF"},
      {{".a", ".bb", ".ccc"}, "ENTER selects drawing, SCR or <DIR> SPACEBAR for new A  "},
  };
  for (const Case& c : cases) {
    launcherState.settings.drawingExtensions = c.extensions;
    terminal.frames.clear();
    Keys({KeyEsc});
    DrawingSelectionScreen();
    EXPECT_TRUE(LastFrameWith(20, 13, c.line)) << c.line;
  }
}

}  // namespace
