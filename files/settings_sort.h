#pragma once
// The orders of the drawing list, as the sort setting names them and the drawing screen shows
// them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int16_t kSortNone = 0;
inline constexpr int16_t kSortName = 1;
inline constexpr int16_t kSortDate = 2;
inline constexpr int16_t kSortSize = 3;

// The mode that a sort= value names ("none", "name", "date", "size"), none for any other text.
std::optional<int16_t> SortModeNamed(std::string_view name);
// The mode's name with a capital, "Name", as the drawing screen shows it.
std::string SortModeTitle(int16_t mode);
