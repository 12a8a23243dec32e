/*
 * Checks that EnvironmentNumber gives a value only for text that is wholly a decimal number, and
 * none for an unset or empty variable; the test changes the process's own environment and removes
 * the variable afterwards.
 */
#include "util/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

TEST(EnvironmentNumber, WholeDecimalNumbersOnly) {
  constexpr const char* kName = "TARVELIN_TEST_NUMBER";
  unsetenv(kName);
  EXPECT_FALSE(EnvironmentNumber(kName));
  const std::pair<const char*, std::optional<long>> cases[] = {
      {"", std::nullopt},     {"250", 250},          {"-3", -3},         {"0", 0},
      {"12ms", std::nullopt}, {"1.5", std::nullopt}, {"x", std::nullopt}};
  for (const auto& [text, value] : cases) {
    setenv(kName, text, 1);
    EXPECT_EQ(EnvironmentNumber(kName), value) << '"' << text << '"';
  }
  unsetenv(kName);
}

}  // namespace
