#pragma once
// How many fixed-length records a file holds, its length rounded to whole records.
#include <cstdint>

enum class HalfRecord {
  Up,      // a half record counts as one
  ToEven,  // a half record counts when that makes the count even
};

// fileBytes / recordBytes rounded to the nearest whole number, a half as half says; a count
// above maxRecords is an overflow (6).
int64_t FixedRecordCount(int64_t fileBytes, int64_t recordBytes, HalfRecord half,
                         int64_t maxRecords);
