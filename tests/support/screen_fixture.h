#pragma once
// A fresh screen on a headless terminal for every test; TextAt and AttrAt read it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "screen/screen_state.h"
#include "tests/support/headless_terminal.h"
#include "tests/support/screen_text.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { AttachTerminal(&terminal); }
  void TearDown() override { AttachTerminal(nullptr); }

  double FakeSeconds() const {
    return std::chrono::duration<double>(terminal.now.time_since_epoch()).count();
  }

  HeadlessTerminal terminal;
};
