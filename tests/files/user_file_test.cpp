// The user file's scrambling and lines: what the writers store, the readers find again.
#include "files/user_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_site.h"

namespace {

TEST(ScrambleTextTest, RoundTripsAndLeavesEmptyKeyOrTextAlone) {
  struct Case {
    std::string text, key, scrambled;
  };
  const Case cases[] = {
      {"", "kelvasor", ""},
      {"abc", "", "abc"},
      // 'a' ^ 'k' ^ 80h, 'b' ^ 'e' ^ 80h, then the key starts again after its last letter.
      {"ab", "ke", "\x8a\x87"},
      {"aaa", "ke", "\x8a\x84\x8a"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ScrambleText(text, c.key);
    EXPECT_EQ(text, c.scrambled) << c.text;
    ScrambleText(text, c.key);
    EXPECT_EQ(text, c.text);
  }
}

TEST(UserRecordTest, FieldsAreLowerCasedPaddedAndScrambledEachFromTheKeyStart) {
  UserRecord record = MakeUserRecord("Bob Smith", "PW", "kelvasor");
  ASSERT_EQ(record.name.size(), 20u);
  ASSERT_EQ(record.password.size(), 20u);
  // Every scrambled byte has its top bit set: no line end or end-of-file byte can appear.
  for (char c : StoredBytes(record)) EXPECT_TRUE(static_cast<unsigned char>(c) & 0x80);
  std::string name = record.name;
  ScrambleText(name, "kelvasor");
  EXPECT_EQ(name, "bob smith           ");
  EXPECT_EQ(PlainField(record.password, "kelvasor"), "pw");
  EXPECT_EQ(MakeUserRecord("x", "x", "kelvasor").name,
            MakeUserRecord("x", "x", "kelvasor").password);
}

class UserFileRoundTrip : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    MakeDir("c/users");
    settings.userDir = "c:\\users\\";
    settings.userFile = "c:\\users\\tarvelin.uid";
    settings.scrambleKey = std::string(kDefaultScrambleKey);
  }
  Settings settings;
};

// Names and passwords at the edges of their fields, added one by one after the administrator:
// each is stored as its record and found again by its name and its password.
TEST_F(UserFileRoundTrip, AddedUsersAreStoredAsTheirRecordsAndFoundAgain) {
  struct Case {
    std::string name, password;
    std::string nameCase;  // as the list shows it: a capital after each blank or sign
  };
  const Case cases[] = {
      {"Bob", "secret", "Bob                 "},
      {"Mary Ann Smith-Jones", "twenty characters pw", "Mary Ann Smith-Jones"},
      {"J\x94rg", "p=w\x81", "J\x94Rg" + std::string(16, ' ')},
      {"o'NEIL", "X", "O'Neil              "},
      {"k", "kelvasor", "K                   "},
  };
  WriteHostFile(Host("c/users/tarvelin.uid"),
                StoredBytes(MakeUserRecord("admin", "root", settings.scrambleKey)) + "\r\n");
  for (const Case& c : cases) AppendUser(settings, c.name, c.password);
  std::vector<std::string> lines = ReadStoredLines(settings);
  ASSERT_EQ(lines.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(lines[i + 1], StoredBytes(MakeUserRecord(c.name, c.password, settings.scrambleKey)))
        << c.name;
    EXPECT_EQ(NameCaseName(RecordOf(lines[i + 1]).name, settings.scrambleKey), c.nameCase);
    int16_t line = 0, defaultEntryLogin = 0;
    bool notFound = true;
    FindUser(settings, c.name, line, "", notFound, defaultEntryLogin);
    EXPECT_EQ(line, static_cast<int16_t>(i + 2)) << c.name;
    FindUser(settings, "", line, c.password, notFound, defaultEntryLogin);
    EXPECT_FALSE(notFound) << c.name;
    EXPECT_TRUE(IsDuplicateUser(settings, c.name, c.password)) << c.name;
  }
}

}  // namespace
