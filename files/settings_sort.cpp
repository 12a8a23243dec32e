/*
 * Converts between sort modes and their names through one table indexed by mode, so the table must
 * keep the order of the kSort constants.
 */
#include "files/settings_sort.h"

#include "util/strings.h"

namespace {

constexpr std::string_view kModeNames[] = {"none", "name", "date", "size"};

}  // namespace

std::optional<int16_t> SortModeNamed(std::string_view name) {
  for (int16_t mode = kSortNone; mode <= kSortSize; ++mode) {
    if (name == kModeNames[mode]) return mode;
  }
  return std::nullopt;
}

std::string SortModeTitle(int16_t mode) {
  // The mode is used as an index unchecked, so it must be 0 to 3.
  std::string title(kModeNames[mode]);
  title[0] = UpperAsciiChar(title[0]);
  return title;
}
