/*
 * Checks that a sort word gives its mode only when it matches whole and in lower case, and that a
 * mode gives its title for display.
 */
#include "files/settings_sort.h"

#include <gtest/gtest.h>

namespace {

TEST(SortMode, NamesAndTitles) {
  const std::pair<const char*, int16_t> named[] = {
      {"none", kSortNone}, {"name", kSortName}, {"date", kSortDate}, {"size", kSortSize}};
  for (const auto& [name, mode] : named) {
    EXPECT_EQ(SortModeNamed(name), mode) << name;
  }
  for (const char* other : {"", "Name", "names", "nam", "size\\"}) {
    EXPECT_FALSE(SortModeNamed(other)) << other;
  }
  EXPECT_EQ(SortModeTitle(kSortNone), "None");
  EXPECT_EQ(SortModeTitle(kSortSize), "Size");
}

}  // namespace
