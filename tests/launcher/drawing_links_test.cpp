// What the drawing list shows and what Enter hands on, when other accounts change the job
// directory: links out of the drive, a name that another file takes meanwhile, files that only
// look like drawings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "files/launch_files_chosen.h"
#include "screen/keys.h"
#include "tests/launcher/drawing_site.h"
#include "util/dos/dos_aliases.h"

namespace fs = std::filesystem;

namespace {

// Links that another account may plant in a shared job directory.
class PlantedLinks : public DrawingChoiceTest {
 protected:
  void SetUp() override {
    DrawingChoiceTest::SetUp();
    MakeDir("outside");
    MakeFile("outside/secret.dwg", 4321, LocalTime(2001, 1, 1, 0, 0, 0));
    MakeFile("f/proj/other.dwg", 11, LocalTime(2001, 1, 1, 0, 0, 0));
    const std::pair<const char*, std::string> links[] = {
        {"STOLEN.DWG", Host("outside/secret.dwg")},  // out of the drive
        {"UP.DWG", "../../../outside/secret.dwg"},   // out of it by a relative way
        {"FDRIVE.DWG", Host("f/proj/other.dwg")},    // into another drive
        {"GHOST.DWG", Host("outside/none.dwg")},     // nowhere
        {"OUTDIR", Host("outside")},                 // a directory out of the drive
        {"LOOP.DWG", "LOOP.DWG"},
        {"INSIDE.DWG", "HOUSE.DWG"},  // a link inside the drive is an entry like any
    };
    for (const auto& [name, target] : links) fs::create_symlink(target, Host("c/jobs/j1/") + name);
  }
};

TEST_F(PlantedLinks, LinksOutOfTheDriveOrNowhereAreNotListed) {
  Keys({KeyEsc});
  DrawingSelectionScreen();
  const PresentedFrame* shown = LastFrameWith(6, 13, "File listing   1 of   8");
  ASSERT_NE(shown, nullptr) << TextAt(6, 13, 30);
  EXPECT_EQ(ListedNames(*shown), (Names{"..", "PROTO", "BASE.DWG", "HOUSE.DWG", "INSIDE.DWG",
                                        "NOTES.TXT", "PLAN.DWG", "PLOT.SCR"}));
}

// Typed names reach what the list does not show: nothing is made or opened through them.
TEST_F(PlantedLinks, NewDrawingsAreNotMadeThroughThemNorTakeThemForPrototypes) {
  struct Case {
    std::string entry;
    std::string message;
  };
  const Case cases[] = {
      {"stolen", "Invalid file specification."},  // a link stands in the name's place
      {"ghost", "Invalid file specification."},
      {"loop", "Invalid file specification."},
      {"outdir\\flat", "Subdirectory does not exist."},
      {"flat=stolen", "Prototype not found."},
      {"flat=fdrive", "Prototype not found."},
      {"flat=outdir\\secret", "Prototype not found."},
  };
  for (const Case& c : cases) ExpectNewDrawingRefused(c.entry, c.message);
  EXPECT_FALSE(HostFileExists(Host("outside/none.dwg")));
  EXPECT_FALSE(HostFileExists(Host("outside/flat.dwg")));
}

// A name made to share the alias hash of another, sorting before it: the smaller host name
// keeps the alias, the other moves on.
std::string NameTakingTheAliasOf(const std::string& hostName) {
  uint32_t wanted = dos::AliasHash(hostName);
  for (int n = 0;; ++n) {
    char name[32];
    snprintf(name, sizeof name, "sheet-a%06d.dwg", n);
    if (dos::AliasHash(name) == wanted) return name;
  }
}

class AliasSwap : public DrawingChoiceTest {
 protected:
  void SetUp() override {
    DrawingChoiceTest::SetUp();
    MakeFile("c/jobs/j1/" + kAnns, 7, LocalTime(2001, 1, 1, 0, 0, 0));
    alias = dos::AliasWithHash(kAnns, dos::AliasHash(kAnns));
    // Sorted by name the alias comes after PLOT.SCR: the last entry.
  }
  const std::string kAnns = "sheet-ann-plan.dwg";
  std::string alias;
};

// Another account adds a file that takes the alias of the one on the bar before Enter: the
// file listed opens, not the other.
TEST_F(AliasSwap, TheFileListedUnderTheAliasIsTheOneThatOpens) {
  std::string bobs = NameTakingTheAliasOf(kAnns);
  ASSERT_LT(bobs, kAnns);
  terminal.keys = {KeyEnd, KeyEnter};
  terminal.beforeKey = [&](const std::string& key) {
    if (key == KeyEnter) MakeFile("c/jobs/j1/" + bobs, 9, LocalTime(2002, 1, 1, 0, 0, 0));
  };
  ASSERT_EQ(Choose(), 0);
  ASSERT_TRUE(HostFileExists(Host("c/jobs/j1/" + bobs)));
  EXPECT_EQ(dos::AliasWithHash(bobs, dos::AliasHash(bobs)), alias) << "bob's took the alias";
  std::optional<ChosenFile> chosen = ReadChosenFile("c:\\tmp\\");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->hostPath, fs::canonical(Host("c/jobs/j1/" + kAnns)).string());
  EXPECT_TRUE(chosen->identity);
}

// The file under the listed host name is replaced before Enter: nothing is chosen, and the
// directory is listed again with the bar on the same DOS name.
TEST_F(AliasSwap, AFileReplacedBeforeEnterListsTheDirectoryAgainAndOpensNothing) {
  terminal.keys = {KeyEnd, KeyEnter, KeyEsc};
  terminal.beforeKey = [&](const std::string& key) {
    if (key != KeyEnter) return;
    fs::rename(Host("c/jobs/j1/" + kAnns), Host("c/jobs/j1/old"));
    MakeFile("c/jobs/j1/" + kAnns, 9, LocalTime(2002, 1, 1, 0, 0, 0));
  };
  DrawingSelectionScreen();
  EXPECT_FALSE(HostFileExists(Host("c/tmp/TARVELIN.TMP")));
  EXPECT_FALSE(HostFileExists(Host("c/tmp/loadacad.pth")));
  int loads = 0;
  for (const PresentedFrame& frame : terminal.frames) {
    loads += frame.cells[((13 - 1) * 80 + 23) * 2] == 'L';  // "Loading and sorting"
  }
  EXPECT_EQ(loads, 2);
  // The list of nine (the old file moved aside as OLD) with the bar on the alias again.
  EXPECT_TRUE(LastFrameWith(6, 13, "File listing   9 of   9")) << TextAt(6, 13, 30);
  const PresentedFrame* shown = LastFrameWith(6, 13, "File listing   9 of   9");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(ListedNames(*shown).back(), alias);
}

// LibreCAD's backup FLAT.DXF~ is listed under its alias, whose extension is DXF; it is no
// drawing, and Enter on it does nothing.
TEST_F(DrawingChoiceTest, ABackupThatOnlyLooksLikeADrawingDoesNothing) {
  launcherState.settings.drawingExtensions = {".dxf", ".dwg"};
  MakeFile("c/jobs/j1/FLAT.DXF~", 10, LocalTime(2001, 1, 1, 0, 0, 0));
  std::string alias = dos::AliasWithHash("FLAT.DXF~", dos::AliasHash("FLAT.DXF~"));
  ASSERT_EQ(alias.substr(alias.size() - 4), ".DXF");
  // By name: .., PROTO, BASE, FLAT~..., HOUSE...
  Keys({KeyDown, KeyDown, KeyDown, KeyEnter, KeyEsc});
  terminal.frames.clear();
  DrawingSelectionScreen();
  EXPECT_TRUE(LastFrameWith(6, 13, "File listing   4 of   8"));
  EXPECT_TRUE(LastFrameWith(12, 16, alias));
  EXPECT_FALSE(HostFileExists(Host("c/tmp/TARVELIN.TMP")));
  EXPECT_FALSE(HostFileExists(Host("c/tmp/loadacad.pth")));
}

}  // namespace
