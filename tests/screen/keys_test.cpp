/*
 * Checks WaitKeyUpper through the fixture's fake terminal, whose key queue supplies the input and
 * whose clock and counters show how the wait was spent.
 */
#include "screen/keys.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/screen_fixture.h"

namespace {

TEST_F(ScreenTest, WaitKeyUpperGivesTheNextKeyWithALetterInUpperCase) {
  const std::string keys[][2] = {
      {"a", "A"},       {"z", "Z"},       {"Q", "Q"},
      {"1", "1"},       {"\x82", "\x82"}, {KeyF2, KeyF2},
      {KeyEsc, KeyEsc}, {"\x1a", "\x1a"}, {ExtendedKey(30), ExtendedKey(30)}};
  // Queueing the whole table before the first call makes the next loop check order as well as
  // case.
  for (const auto& [typed, given] : keys) terminal.keys.push_back(typed);
  for (const auto& [typed, given] : keys) EXPECT_EQ(WaitKeyUpper(), given);
}

TEST_F(ScreenTest, WaitKeyUpperWaitsInTheTerminalWhileNoKeyComes) {
  // maxIdle turns the wait for a key that never comes into an exception.
  terminal.maxIdle = std::chrono::seconds(1);
  EXPECT_THROW(WaitKeyUpper(), std::runtime_error);
  // One poll that finds nothing, then one wait that only a key ends: no spinning, no waking.
  EXPECT_GT(FakeSeconds(), 1.0);
  EXPECT_EQ(terminal.waits, 2);
  EXPECT_LT(terminal.frames.size(), 2u);
}

TEST(WaitKeyUpper, WithoutATerminalGivesNothing) {
  AttachTerminal(nullptr);
  EXPECT_EQ(WaitKeyUpper(), "");
}

}  // namespace
