#pragma once
// A job directory of drawings of known dates and sizes on drive C, drives F and G beside it, and
// the drawing selection on a headless screen over it. A completed choice ends the process, so
// DrawingChoiceTest runs it in a forked child.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <string>
#include <vector>

#include "launcher/drawing_screen.h"
#include "launcher/launcher_state.h"
#include "screen/keys.h"
#include "screen/screen_state.h"
#include "tests/support/headless_terminal.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_site.h"
#include "util/dos/dos_fs.h"
#include "util/strings.h"

using Names = std::vector<std::string>;

class DrawingScreenTest : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    MakeDir("c/jobs");
    MakeDir("c/jobs/j1");
    MakeDir("c/jobs/j1/proto");
    MakeDir("c/tmp");
    MakeDir("f/proj");
    MakeDir("g");
    MakeFile("c/jobs/j1/HOUSE.DWG", 1234, LocalTime(1993, 3, 15, 9, 5, 7));
    MakeFile("c/jobs/j1/plan.dwg", 5, LocalTime(2044, 6, 1, 10, 0, 0));
    MakeFile("c/jobs/j1/notes.txt", 300, LocalTime(2001, 1, 1, 0, 0, 0));
    MakeFile("c/jobs/j1/plot.scr", 40, LocalTime(1999, 5, 5, 5, 5, 6));
    MakeFile("c/jobs/j1/base.dwg", 77, LocalTime(1990, 1, 1, 0, 0, 0));
    MakeFile("c/jobs/j1/proto/proto.dwg", 9, LocalTime(1991, 1, 1, 0, 0, 0));
    SetTime("c/jobs/j1/proto", LocalTime(1992, 1, 1, 0, 0, 0));
    SetTime("c/jobs", LocalTime(1995, 1, 1, 0, 0, 0));
    UseDrives("C=" + Host("c") + ";F=" + Host("f") + ";G=" + Host("g"));
    dos::ChangeDirectory("C:\\JOBS\\J1");

    launcherState = LauncherState{};  // nothing of an earlier test's settings
    Settings& settings = launcherState.settings;
    settings.tempDir = "c:\\tmp\\";
    settings.acadProgram = "c:\\acad\\acad.exe";
    settings.loggerProgram = "C:\\TARVELIN\\KORVASH.EXE";
    settings.launchPrefix = "";
    settings.sortMode = 1;
    launcherState.currentUser = "Demo User" + std::string(11, ' ');
    launcherState.selectedJob = {"House" + std::string(28, ' '), "123  ", "2  ",
                                 "c:\\jobs\\j1" + std::string(15, ' ')};
    AttachTerminal(&terminal);
  }
  void TearDown() override {
    AttachTerminal(nullptr);
    TempSite::TearDown();
  }
  void SetTime(const std::string& relative, time_t when) {
    timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(Host(relative).c_str(), times), 0);
  }

  void Keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) terminal.keys.push_back(key);
  }
  void Type(std::string_view text) { terminal.PushText(text); }

  // A new drawing typed as entry is refused with message and a bell, and no session starts.
  void ExpectNewDrawingRefused(const std::string& entry, std::string_view message) {
    terminal.bells = 0;
    Keys({KeySpace});
    Type(entry + "\r");
    Keys({KeyEsc, KeyEsc});
    DrawingSelectionScreen();
    EXPECT_TRUE(LastFrameWith(21, 35, message)) << entry;
    EXPECT_EQ(terminal.bells, 1) << entry;
    EXPECT_FALSE(HostFileExists(Host("c/tmp/TARVELIN.TMP"))) << entry;
  }

  // The names on the list rows, top to bottom, as a frame showed them.
  static Names ListedNames(const PresentedFrame& frame) {
    Names names;
    for (int row = 9; row <= 18; ++row) {
      std::string name;
      for (int i = 0; i < 12; ++i)
        name += static_cast<char>(frame.cells[((row - 1) * 80 + 15 + i) * 2]);
      if (STRIP2(name).empty()) break;
      names.push_back(STRIP2(name));
    }
    return names;
  }
  // The last frame that showed text at (row, col), or null.
  const PresentedFrame* LastFrameWith(int row, int col, std::string_view text) const {
    const PresentedFrame* found = nullptr;
    for (const PresentedFrame& frame : terminal.frames) {
      std::string shown;
      for (size_t i = 0; i < text.size(); ++i)
        shown += static_cast<char>(frame.cells[((row - 1) * 80 + col - 1 + i) * 2]);
      if (shown == text) found = &frame;
    }
    return found;
  }
  static std::string Status() { return TextAt(6, 13, 53); }
  static int SelectedRow() {
    for (int row = 9; row <= 18; ++row) {
      if (AttrAt(row, 16) == 0x71) return row;
    }
    return 0;
  }

  HeadlessTerminal terminal;
};

// A choice in a child process, which ends with the launch files written.
class DrawingChoiceTest : public DrawingScreenTest {
 protected:
  int Choose() {
    return InChild([&] {
      DrawingSelectionScreen();
      return 98;  // backed out
    });
  }
  std::string Record() const { return ReadHostFile(Host("c/tmp/TARVELIN.TMP")); }
  std::string Batch() const { return ReadHostFile(Host("c/tmp/loadacad.bat")); }
  std::string Script() const {
    std::string path = Host("c/tmp/loadacad.scr");
    return HostFileExists(path) ? ReadHostFile(path) : "(none)";
  }
};
