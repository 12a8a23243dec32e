/*
 * Checks how the scramble= line of tarvelin.cfg becomes a key: each case overwrites the host file
 * and reads it back through its DOS path. A good key comes back in lower case, a missing line
 * gives the default key, and the rest must throw.
 */
#include <gtest/gtest.h>

#include "files/settings.h"
#include "tests/support/temp_site.h"

namespace {

using ScrambleSettingTest = TempSite;

TEST_F(ScrambleSettingTest, EightLettersOrOurKey) {
  MakeDir("c/cfg");
  const std::string config = "C:\\CFG\\tarvelin.cfg";
  struct Case {
    std::string lines;
    std::string key;  // empty: refused
  };
  const Case cases[] = {
      {"log=f:\\logs\r\n", std::string(kDefaultScrambleKey)},
      {"scramble=QwErTyUi\r\n", "qwertyui"},
      {"scramble=qwertyui\\\r\n", "qwertyui"},
      {"scramble=qwerty\r\n", ""},
      {"scramble=qwertyuio\r\n", ""},
      {"scramble=qwerty12\r\n", ""},
      {"scramble=qwerty i\r\n", ""},
      {"scramble=\r\n", ""},
  };
  for (const Case& c : cases) {
    WriteHostFile(Host("c/cfg/tarvelin.cfg"), c.lines);
    try {
      // A refused case that returns a key instead of throwing fails here, compared with the empty
      // string.
      EXPECT_EQ(ScrambleKeySetting(config, dos::Sharing::DenyWrite), c.key) << c.lines;
    } catch (const RunError& error) {
      EXPECT_EQ(error.code, kErrSettings) << c.lines;
      EXPECT_EQ(c.key, "") << c.lines;
      EXPECT_EQ(error.detail,
                "Invalid scramble= setting within C:\\CFG\\tarvelin.cfg: 8 letters expected");
    }
  }
}

}  // namespace
