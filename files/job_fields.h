#pragma once
// The widths of a job's fields, blank-padded as the job file stores them and as the session
// record and the job log carry them on.
#include <cstddef>

inline constexpr size_t kDescriptionWidth = 33;
inline constexpr size_t kJobNumberWidth = 5;
inline constexpr size_t kSubNumberWidth = 3;
inline constexpr size_t kJobPathWidth = 25;
