#pragma once
// A fresh screen on a headless terminal for every test.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "screen/headless_terminal.h"
#include "screen/screen_state.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { AttachTerminal(&terminal); }
  void TearDown() override { AttachTerminal(nullptr); }

  // len characters of page 0 from (row, col) on, running into the next rows.
  static std::string TextAt(int row, int col, int len) {
    std::string text;
    for (int i = 0; i < len; ++i)
      text += static_cast<char>(screenState.video[CellOffset(row, col) + i * 2]);
    return text;
  }
  static int AttrAt(int row, int col) { return screenState.video[CellOffset(row, col) + 1]; }
  double FakeSeconds() const {
    return std::chrono::duration<double>(terminal.now.time_since_epoch()).count();
  }

  HeadlessTerminal terminal;
};
