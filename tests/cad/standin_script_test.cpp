// The CAD stand-in as a process: the launcher's script is followed only when it is the user's
// own file that no other account may write; a user's own drawing script is read as any file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_site.h"

namespace {

class StandinScript : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    MakeDir("c/tmp");
    ASSERT_EQ(chmod(Host("c/tmp").c_str(), 0700), 0);
  }
  // The stand-in's output for a drawing and a script, with no terminal and no wait.
  std::string Run(const std::string& script) const {
    std::string command = "cd '" + Host("c") + "' && TARVELIN_DRIVES='C=" + Host("c") +
                          "' TARVELIN_CAD_SECONDS=0 TERM=dumb '" CAD_PROGRAM "' house '" + script +
                          "' </dev/null 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
      pclose(pipe);
    }
    return output;
  }
};

TEST_F(StandinScript, TheLaunchersScriptIsFollowedOnlyWhenNoOtherAccountMayWriteIt) {
  struct Case {
    mode_t mode;
    const char* shown;
  };
  for (Case c : {Case{0600, "2 house"}, Case{0644, "2 house"},
                 Case{0664, "C:\\TMP\\LOADACAD.SCR refused: other accounts may write it"},
                 Case{0606, "mode 0606"}}) {
    WriteHostFile(Host("c/tmp/loadacad.scr"), "2 house\r\n");
    ASSERT_EQ(chmod(Host("c/tmp/loadacad.scr").c_str(), c.mode), 0);
    std::string output = Run("c:\\tmp\\loadacad.scr");
    EXPECT_NE(output.find(c.shown), std::string::npos) << c.mode << "\n" << output;
  }
  std::string refused = Run("c:\\tmp\\loadacad.scr");
  EXPECT_EQ(refused.find("Opening drawing"), std::string::npos) << refused;
  // A drawing's own script is not the launcher's: it is read whatever its mode.
  WriteHostFile(Host("c/plot.scr"), "ZOOM E\r\n");
  ASSERT_EQ(chmod(Host("c/plot.scr").c_str(), 0666), 0);
  EXPECT_NE(Run("plot.scr").find("ZOOM E"), std::string::npos);
}

}  // namespace
