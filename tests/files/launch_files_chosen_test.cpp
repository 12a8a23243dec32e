// loadacad.pth: the chosen file's host path and which file it was, written and read back; the
// one-line records of earlier launchers still read; texts of no known form refused.
#include "files/launch_files_chosen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_site.h"

namespace {

TEST(ChosenFileRecord, FormAndParseRoundTrip) {
  const ChosenFile records[] = {
      {"/srv/cad/jobs/123/House extension.dwg",
       dos::FileIdentity{2049, 1234567, {1797855963, 295826913}}},
      {"/srv/cad/jobs/123/Flat.dxf", dos::FileIdentity{~0ull >> 1, ~0ull >> 1, {0, 0}}},
      {"/srv/new.dwg", std::nullopt},
  };
  for (const ChosenFile& record : records) {
    std::optional<ChosenFile> read = ParseChosenFile(FormChosenFile(record));
    ASSERT_TRUE(read) << record.hostPath;
    EXPECT_EQ(read->hostPath, record.hostPath);
    EXPECT_EQ(read->identity, record.identity) << record.hostPath;
  }
}

TEST(ChosenFileRecord, OlderRecordsAreReadAndOthersRefused) {
  std::optional<ChosenFile> older = ParseChosenFile("/srv/cad/jobs/123/House.dwg\n");
  ASSERT_TRUE(older);
  EXPECT_EQ(older->hostPath, "/srv/cad/jobs/123/House.dwg");
  EXPECT_FALSE(older->identity);
  for (const char* text : {"", "\n", "relative/House.dwg\n", "/no/line/end", "/a.dwg\n1 2 3\n",
                           "/a.dwg\n1 2 3 4 5\n", "/a.dwg\nx 2 3 4\n"}) {
    EXPECT_FALSE(ParseChosenFile(text)) << text;
  }
}

class ChosenFileOnTheDrive : public TempSite {};

TEST_F(ChosenFileOnTheDrive, WrittenAsTheUsersOwnAndReadBack) {
  MakeDir("c/temp");
  ChosenFile chosen{"/elsewhere/Roof plan.dxf", dos::FileIdentity{7, 8, {9, 10}}};
  WriteChosenFile("c:\\temp\\", chosen);
  struct stat st;
  ASSERT_EQ(stat(Host("c/temp/loadacad.pth").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::optional<ChosenFile> read = ReadChosenFile("c:\\temp\\");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->hostPath, chosen.hostPath);
  EXPECT_EQ(read->identity, chosen.identity);
  // A record that others may write is not trusted.
  chmod(Host("c/temp/loadacad.pth").c_str(), 0622);
  EXPECT_FALSE(ReadChosenFile("c:\\temp\\"));
}

}  // namespace
