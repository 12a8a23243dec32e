/*
 * Loads the launcher's and the logger's settings from small configuration files on a scratch site,
 * and compares the resulting paths and values, or the exact message of a refusal. A test writes
 * tarvelin.cfg through Config and then calls a loader with a program's path, whose directory
 * decides where the configuration is looked for. Values from the configuration come back in lower
 * case, while paths built from the program's own path keep its case. A refused setting raises
 * RunError, which MessageOf turns into text to compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/settings.h"
#include "tests/support/temp_site.h"
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace {

// A site on drives C and F: the programs in C:\TOOLS, AutoCAD in C:\ACAD, the user file in
// C:\USERS, logs and jobs on F.
class SettingsTest : public TempSite {
 protected:
  // The two files can be empty because the loaders are only tested for finding them. The directory
  // /work holds neither, which the message cases use to provoke "Cannot find".
  void SetUp() override {
    TempSite::SetUp();
    for (const char* dir : {"/tools", "/acad", "/users", "/work"}) {
      std::filesystem::create_directories(Host("c") + dir);
    }
    std::filesystem::create_directories(Host("f") + "/logs");
    std::filesystem::create_directories(Host("f") + "/jobs");
    WriteHostFile(Host("c") + "/acad/acad.exe", "");
    WriteHostFile(Host("c") + "/users/tarvelin.uid", "");
  }
  // Replaces the whole file, so that a loop can call it once per case without lines left from the
  // case before.
  void Config(const std::string& lines) { WriteHostFile(Host("c") + "/tools/tarvelin.cfg", lines); }
};

const char* const kProgram = "C:\\TOOLS\\TARVELIN.EXE";
const char* const kLogger = "C:\\TOOLS\\KORVASH.EXE";
// The settings that the launcher insists on while security is on. Tests add their own lines before
// or after these.
const std::string kLauncherBase =
    "acadexe=c:\\acad\r\nuserid=c:\\users\r\nlog=f:\\logs\r\njob=f:\\jobs\r\n";

// Runs a load that should be refused and gives the message. A load that succeeds gives an empty
// text, so the caller's comparison with a message then fails.
std::string MessageOf(const std::function<void()>& load) {
  try {
    load();
  } catch (const RunError& error) {
    EXPECT_EQ(error.code, kErrSettings) << error.detail;
    return error.detail;
  }
  return "";
}

// The runner finds the batch file where the launcher will write it, and creates nothing: the
// launcher makes a missing temp directory itself.
TEST_F(SettingsTest, LaunchBatchFileInTheConfiguredTempDirectory) {
  Config("temp=c:\\later\r\n" + kLauncherBase);
  EXPECT_EQ(LaunchBatchFileFor(kProgram), "c:\\later\\loadacad.bat");
  EXPECT_FALSE(std::filesystem::exists(Host("c") + "/later"));
  Config(kLauncherBase);
  // Without temp= the batch file goes to the program's own directory, in the case of the program's
  // path.
  EXPECT_EQ(LaunchBatchFileFor(kProgram), "C:\\TOOLS\\loadacad.bat");
  std::filesystem::remove(Host("c") + "/tools/tarvelin.cfg");
  EXPECT_EQ(MessageOf([] { LaunchBatchFileFor(kProgram); }), "Cannot find C:\\TOOLS\\tarvelin.cfg");
}

TEST_F(SettingsTest, LauncherSettings) {
  // Mixed case on purpose: C:\WORK comes back as c:\work\, and Date still matches the sort word
  // "date", giving mode 2.
  Config("TEMP=C:\\WORK\r\n" + kLauncherBase + "shroom=shroom\r\nsort=Date\r\n");
  Settings settings = LoadSettingsFor(kProgram);
  EXPECT_EQ(settings.configFile, "C:\\TOOLS\\tarvelin.cfg");
  // No setting names the logger; it is expected in the directory of the launcher.
  EXPECT_EQ(settings.loggerProgram, "C:\\TOOLS\\KORVASH.EXE");
  EXPECT_EQ(settings.tempDir, "c:\\work\\");
  EXPECT_EQ(settings.acadDir, "c:\\acad\\");
  EXPECT_EQ(settings.acadProgram, "c:\\acad\\acad.exe");
  EXPECT_TRUE(settings.securityOn);
  EXPECT_EQ(settings.userFile, "c:\\users\\tarvelin.uid");
  EXPECT_EQ(settings.logDir, "f:\\logs\\");
  EXPECT_EQ(settings.jobDir, "f:\\jobs\\");
  EXPECT_EQ(settings.jobFile, "f:\\jobs\\tarvelin.job");
  EXPECT_EQ(settings.launchPrefix, "shroom -q ");
  EXPECT_EQ(settings.sortMode, 2);
}

TEST_F(SettingsTest, SecuritySortAndShroomValues) {
  struct Case {
    std::string lines;
    bool securityOn;
    int16_t sortMode;
    std::string launchPrefix;
  };
  // Security stays on for "no" as it does for "on". An unknown sort word such as "time" falls back
  // to 0 without a message. A switch already given is not doubled: "shroom -Q" is lower-cased and
  // comes out as "shroom -q ".
  const Case cases[] = {
      {"security=off\r\n", false, 0, ""},
      {"security=OFF\r\nsort=name\r\n", false, 1, ""},
      {"security=no\r\nsort=size\r\n", true, 3, ""},
      {"security=on\r\nsort=none\r\n", true, 0, ""},
      {"sort=time\r\nshroom=shroom -q\r\n", true, 0, "shroom -q "},
      {"shroom=shroom -Q\r\n", true, 0, "shroom -q "},
      // Only the closing backslash becomes the separator: the program keeps its path.
      {"shroom=c:\\util\\shroom\r\n", true, 0, "c:\\util\\shroom -q "},
      {"shroom=c:\\util\\shroom\\\r\n", true, 0, "c:\\util\\shroom -q "},
  };
  for (const Case& c : cases) {
    Config(kLauncherBase + c.lines);
    Settings settings = LoadSettingsFor(kProgram);
    EXPECT_EQ(settings.securityOn, c.securityOn) << c.lines;
    EXPECT_EQ(settings.sortMode, c.sortMode) << c.lines;
    EXPECT_EQ(settings.launchPrefix, c.launchPrefix) << c.lines;
  }
}

TEST_F(SettingsTest, DrawingExtensions) {
  using Extensions = std::vector<std::string>;
  struct Case {
    std::string line;
    Extensions extensions;  // empty: the setting is refused
  };
  // Without the line, .dwg alone is used; the order given is kept, so "DXF,DWG" gives .dxf first.
  // Refused are an empty list or item, a dot, a blank, a repeat, a fifth extension and one of more
  // than three letters, and also "scr", although its length would fit.
  const Case cases[] = {
      {"", {".dwg"}},
      {"drawing=dxf\r\n", {".dxf"}},
      {"DRAWING=DXF,DWG\r\n", {".dxf", ".dwg"}},
      {"drawing=dxf\\\r\n", {".dxf"}},
      {"drawing=\r\n", {}},
      {"drawing=dxf,\r\n", {}},
      {"drawing=.dxf\r\n", {}},
      {"drawing=dxf,dxf\r\n", {}},
      {"drawing=scr\r\n", {}},
      {"drawing=drawing\r\n", {}},
      {"drawing=dx f\r\n", {}},
      {"drawing=a,b,c,d,e\r\n", {}},
  };
  for (const Case& c : cases) {
    Config(kLauncherBase + c.line);
    // An empty list can stand for a refusal because an accepted setting holds at least one
    // extension.
    if (c.extensions.empty()) {
      EXPECT_EQ(MessageOf([] { LoadSettingsFor(kProgram); }),
                "Invalid drawing= setting within C:\\TOOLS\\tarvelin.cfg: up to 4 extensions of 1 "
                "to 3 letters, separated by commas")
          << c.line;
    } else {
      EXPECT_EQ(LoadSettingsFor(kProgram).drawingExtensions, c.extensions) << c.line;
    }
  }
}

TEST_F(SettingsTest, LauncherMessages) {
  struct Case {
    std::string lines;
    std::string message;
  };
  const std::string within = "= setting within C:\\TOOLS\\tarvelin.cfg";
  // The checks run in the order acadexe, userid, log, job, and the first failure is the one
  // reported, so each case supplies what the earlier checks need. With security=off no userid is
  // asked for, which lets the last three reach log and job. The last also shows the message
  // dropping the closing backslash of f:\none\.
  const Case cases[] = {
      {"userid=c:\\users\r\nlog=f:\\logs\r\njob=f:\\jobs\r\n", "Cannot find acadexe" + within},
      {"acadexe=c:\\work\r\n", "Cannot find c:\\work\\acad.exe"},
      {"acadexe=c:\\acad\r\nlog=f:\\logs\r\n", "Cannot find userid" + within},
      {"acadexe=c:\\acad\r\nuserid=c:\\work\r\n", "Cannot find c:\\work\\tarvelin.uid"},
      {"acadexe=c:\\acad\r\nsecurity=off\r\njob=f:\\jobs\r\n", "Cannot find log" + within},
      {"acadexe=c:\\acad\r\nsecurity=off\r\nlog=f:\\logs\r\n", "Cannot find job" + within},
      {"acadexe=c:\\acad\r\nsecurity=off\r\nlog=f:\\logs\r\njob=f:\\none\\\r\n",
       "Cannot find subdirectory f:\\none"},
  };
  for (const Case& c : cases) {
    Config(c.lines);
    EXPECT_EQ(MessageOf([] { LoadSettingsFor(kProgram); }), c.message) << c.lines;
  }
}

TEST_F(SettingsTest, LoggerSettings) {
  // The logger gets by without acadexe, userid and job. A temp directory already written with its
  // backslash does not get a second one.
  Config("temp=c:\\work\\\r\nlog=f:\\logs\r\nmintime=5\r\n");
  Settings settings = LoadLoggerSettingsFor(kLogger);
  EXPECT_EQ(settings.configFile, "C:\\TOOLS\\tarvelin.cfg");
  EXPECT_EQ(settings.tempDir, "c:\\work\\");
  EXPECT_EQ(settings.sessionFile, "c:\\work\\TARVELIN.TMP");
  EXPECT_EQ(settings.logDir, "f:\\logs\\");
  EXPECT_EQ(settings.minTime, 5);

  // Without temp the programs' own directory serves.
  Config("log=f:\\logs\r\n");
  settings = LoadLoggerSettingsFor(kLogger);
  EXPECT_EQ(settings.tempDir, "C:\\TOOLS\\");
  EXPECT_EQ(settings.sessionFile, "C:\\TOOLS\\TARVELIN.TMP");
  EXPECT_EQ(settings.minTime, 0);
}

// The logger reads its configuration through the program's path as the host names it, so that
// it reads its own directory's file; the settings name the file in DOS's upper case.
TEST_F(SettingsTest, LoggerReadsItsOwnDirectoryThroughThePathAsNamed) {
  Config("log=f:\\logs\r\n");
  // The host tells TOOLS from tools, so both directories exist, each with its own configuration.
  // The one in tools names f:\logs and the one in TOOLS names f:\jobs, so logDir shows which file
  // was read.
  std::filesystem::create_directories(Host("c") + "/TOOLS");
  WriteHostFile(Host("c") + "/TOOLS/tarvelin.cfg", "log=f:\\jobs\r\n");
  // With TOOLS beside it, tools shows under an alias.
  static std::string own;
  // Static, so that the lambda below can use it without a capture.
  own = dos::FromHostPathAsNamed(Host("c") + "/tools/korvash").value();
  EXPECT_EQ(own, "C:\\TOOL~Z8C\\korvash");
  EXPECT_EQ(LoadLoggerSettingsFor(own).logDir, "f:\\logs\\");
  EXPECT_EQ(LoadLoggerSettingsFor(kLogger).logDir, "f:\\jobs\\");
  EXPECT_EQ(LoadLoggerSettingsFor(own).configFile, "C:\\TOOL~Z8C\\tarvelin.cfg");
  std::filesystem::remove(Host("c") + "/tools/tarvelin.cfg");
  // The configuration in TOOLS is still there, but it does not serve as a fallback for the other
  // directory.
  EXPECT_EQ(MessageOf([] { LoadLoggerSettingsFor(own); }),
            "Cannot find C:\\TOOL~Z8C\\tarvelin.cfg");
}

TEST_F(SettingsTest, MinimumTime) {
  // Only the upper end is limited: 75 becomes 59, while -3 stays as it is. Text that does not
  // start with a number counts as 0; a leading blank is skipped and what follows the digits is
  // ignored, so " 7x" gives 7.
  const std::pair<const char*, int16_t> cases[] = {{"5", 5},   {"75", 59}, {"59", 59}, {"-3", -3},
                                                   {"abc", 0}, {"", 0},    {" 7x", 7}};
  for (const auto& [value, minTime] : cases) {
    Config(std::string("log=f:\\logs\r\nmintime=") + value + "\r\n");
    EXPECT_EQ(LoadLoggerSettingsFor(kLogger).minTime, minTime) << value;
  }
}

// The drives a site vouches for, by letter, for both programs; anything but letters is refused.
TEST_F(SettingsTest, TrustedDrives) {
  // Colons, commas, blanks and a closing backslash are dropped and the letters run together in
  // lower case: "f:, G" gives "fg".
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"trustdrive=F\r\n", "f"},
                                                       {"trustdrive=f:, G\r\n", "fg"},
                                                       {"trustdrive=\r\n", ""},
                                                       {"trustdrive=g:\\\r\n", "g"}};
  for (const auto& [line, letters] : cases) {
    // The base lines satisfy the launcher and the logger alike, so one file serves both loads.
    Config(kLauncherBase + "temp=c:\\work\r\n" + line);
    EXPECT_EQ(LoadSettingsFor(kProgram).trustedDrives, letters) << line;
    EXPECT_EQ(LoadLoggerSettingsFor(kLogger).trustedDrives, letters) << line;
  }
  // A path after the drive is refused as a whole; its first letter is not taken.
  for (const char* line : {"trustdrive=f:\\logs\r\n", "trustdrive=1\r\n"}) {
    Config(kLauncherBase + line);
    const std::string invalid =
        "Invalid trustdrive= setting within C:\\TOOLS\\tarvelin.cfg: drive letters expected";
    EXPECT_EQ(MessageOf([] { LoadSettingsFor(kProgram); }), invalid) << line;
    EXPECT_EQ(MessageOf([] { LoadLoggerSettingsFor(kLogger); }), invalid) << line;
  }
}

TEST_F(SettingsTest, LogDirectoryForms) {
  struct Case {
    const char* value;
    const char* logDir;  // empty: the message below
    const char* message;
  };
  const Case cases[] = {
      {"c:\\", "c:\\", ""},
      {"f:\\logs\\", "f:\\logs\\", ""},
      {"F:\\LOGS", "f:\\logs\\", ""},
      {"f:\\none", "", "Cannot find subdirectory f:\\none"},
      {"x:\\logs", "", "Cannot find subdirectory x:\\logs"},
      {"ab", "", "Cannot find subdirectory ab\\"},
  };
  for (const Case& c : cases) {
    Config(std::string("log=") + c.value + "\r\n");
    // An empty logDir marks a case that must be refused.
    if (*c.logDir) {
      EXPECT_EQ(LoadLoggerSettingsFor(kLogger).logDir, c.logDir) << c.value;
    } else {
      EXPECT_EQ(MessageOf([] { LoadLoggerSettingsFor(kLogger); }), c.message) << c.value;
    }
  }
}

TEST_F(SettingsTest, TempDirectoryIsCreatedWhenMissing) {
  // Removed first, so that the directory found afterwards can only come from the load.
  std::filesystem::remove_all(Host("c") + "/fresh");
  Config("temp=c:\\fresh\r\nlog=f:\\logs\r\n");
  EXPECT_EQ(LoadLoggerSettingsFor(kLogger).tempDir, "c:\\fresh\\");
  EXPECT_TRUE(std::filesystem::is_directory(Host("c") + "/fresh"));

  // Creating it is one step: a missing parent is a run-time failure.
  Config("temp=c:\\no\\such\r\nlog=f:\\logs\r\n");
  EXPECT_THROW(LoadLoggerSettingsFor(kLogger), RunError);
}

TEST_F(SettingsTest, MissingConfigFile) {
  // A file that is not there makes remove return false, not throw, so this works whether or not a
  // configuration was written.
  std::filesystem::remove(Host("c") + "/tools/tarvelin.cfg");
  EXPECT_EQ(MessageOf([] { LoadLoggerSettingsFor(kLogger); }),
            "Cannot find C:\\TOOLS\\tarvelin.cfg");
  EXPECT_EQ(MessageOf([] { LoadSettingsFor(kProgram); }), "Cannot find C:\\TOOLS\\tarvelin.cfg");
  // A program in a root directory: one backslash between drive and file name.
  EXPECT_EQ(MessageOf([] { LoadLoggerSettingsFor("C:\\KORVASH.EXE"); }),
            "Cannot find C:\\tarvelin.cfg");
}

}  // namespace
