// The check of a job's directory and the creation of a directory path, on a test drive.
#include "launcher/subdirectory.h"

#include <filesystem>
#include <string>

#include "screen/screen_state.h"
#include "tests/launcher/job_site.h"
#include "tests/support/headless_terminal.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_site.h"

namespace {

namespace fs = std::filesystem;

class SubdirectoryTest : public JobSite {
 protected:
  void SetUp() override {
    JobSite::SetUp();
    AttachTerminal(&terminal);
  }
  void TearDown() override { AttachTerminal(nullptr); }
  HeadlessTerminal terminal;
};

TEST_F(SubdirectoryTest, ExistingDirectoryLosesItsBackslashAndAsksNothing) {
  fs::create_directories(HostDir() + "/new");
  std::string path = jobDir_ + "new\\";
  EXPECT_TRUE(EnsureSubdirectory(path));
  EXPECT_EQ(path, jobDir_ + "new");
  EXPECT_EQ(terminal.bells, 0);
  std::string root = "c:\\";
  EXPECT_TRUE(EnsureSubdirectory(root));
  EXPECT_EQ(root, "c:\\");
}

TEST_F(SubdirectoryTest, QuestionTakesOnlyYOrN) {
  std::string path = jobDir_ + "MISSING";
  terminal.PushText("q\x1bn");
  EXPECT_FALSE(EnsureSubdirectory(path));
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(TextAt(20, 6, 32), "Subdirectory not found.  Create ");
  EXPECT_EQ(TextAt(20, 38, path.size() + 8), path + " ? (Y/N)");
  // Yellow words, the path in light cyan, Y and N in white, on black.
  int pathEnd = 38 + static_cast<int>(path.size());
  for (auto [col, attr] : {std::pair{6, 0x0E},
                           {37, 0x0E},
                           {38, 0x0B},
                           {pathEnd - 1, 0x0B},
                           {pathEnd + 3, 0x0E},
                           {pathEnd + 4, 0x0F},
                           {pathEnd + 5, 0x0E},
                           {pathEnd + 6, 0x0F},
                           {pathEnd + 7, 0x0E}}) {
    EXPECT_EQ(AttrAt(20, col), attr) << "column " << col;
  }
  EXPECT_FALSE(fs::exists(HostDir() + "/MISSING"));
  terminal.PushText("Y");
  EXPECT_TRUE(EnsureSubdirectory(path));
  EXPECT_TRUE(fs::is_directory(HostDir() + "/MISSING"));
}

TEST_F(SubdirectoryTest, MakePathCreatesMissingParents) {
  EXPECT_FALSE(MakePath(jobDir_ + "A\\B\\C\\"));
  EXPECT_TRUE(fs::is_directory(HostDir() + "/A/B/C"));
  // One level more, created directly.
  EXPECT_FALSE(MakePath(jobDir_ + "A\\B\\C\\D"));
  EXPECT_TRUE(fs::is_directory(HostDir() + "/A/B/C/D"));
}

TEST_F(SubdirectoryTest, MakePathFailsUnlessTheDirectoryStandsAtTheEnd) {
  // Every level fails on a drive that does not exist.
  EXPECT_TRUE(MakePath("q:\\jobs\\new"));
  // A level is created (P\NEW), but a file stands where a deeper one should go.
  fs::create_directories(HostDir() + "/P");
  WriteHostFile(HostDir() + "/P/F", "x");
  EXPECT_TRUE(MakePath(jobDir_ + "P\\NEW\\..\\F\\X"));
  EXPECT_TRUE(fs::is_directory(HostDir() + "/P/NEW"));
}

TEST_F(SubdirectoryTest, MakePathRefusesMoreThan25Pieces) {
  std::string deep = jobDir_.substr(0, jobDir_.size() - 1);
  // The job directory makes 2 pieces; 23 more make 25, which is still held.
  for (int i = 0; i < 23; ++i) deep += "\\D";
  EXPECT_FALSE(MakePath(deep));
  EXPECT_TRUE(MakePath(deep + "\\E"));
  EXPECT_FALSE(fs::exists(HostDir() + "/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/E"));
}

TEST_F(SubdirectoryTest, FailedCreationIsReportedOnRow23) {
  std::string path = "q:\\jobs\\new\\";
  terminal.PushText("y");
  EXPECT_FALSE(EnsureSubdirectory(path));
  EXPECT_EQ(path, "q:\\jobs\\new");
  EXPECT_EQ(TextAt(23, 20, 28), "Unable to create q:\\jobs\\new");
  EXPECT_EQ(screenState.video[CellOffset(23, 20) + 1], 0x9C);
}

}  // namespace
