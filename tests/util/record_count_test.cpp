/*
 * Checks how FixedRecordCount turns a byte count into whole records under both half-record rules,
 * and that a count above the limit throws.
 */
#include "util/record_count.h"

#include <gtest/gtest.h>

#include "util/run_error.h"

TEST(FixedRecordCount, RoundsHalfRecordsAsAsked) {
  struct Case {
    int64_t bytes;
    HalfRecord half;
    int64_t count;
  };
  // Of 66-byte records, 99 bytes are 1.5 and 165 bytes are 2.5: both give 2 under ToEven.
  const Case cases[] = {
      {0, HalfRecord::Up, 0},       {20, HalfRecord::Up, 0},     {21, HalfRecord::Up, 1},
      {63, HalfRecord::Up, 2},      {84, HalfRecord::Up, 2},     {32, HalfRecord::ToEven, 0},
      {33, HalfRecord::ToEven, 0},  {34, HalfRecord::ToEven, 1}, {99, HalfRecord::ToEven, 2},
      {165, HalfRecord::ToEven, 2}, {66, HalfRecord::ToEven, 1},
  };
  for (const Case& c : cases) {
    int64_t recordBytes = c.half == HalfRecord::Up ? 42 : 66;
    EXPECT_EQ(FixedRecordCount(c.bytes, recordBytes, c.half, 100), c.count) << c.bytes;
  }
}

TEST(FixedRecordCount, MoreThanTheLimitIsAnOverflow) {
  EXPECT_EQ(FixedRecordCount(80 * 32767, 80, HalfRecord::ToEven, 32767), 32767);
  try {
    // Half a record more makes 32767.5, whose even neighbour 32768 exceeds the limit.
    FixedRecordCount(80 * 32767 + 40, 80, HalfRecord::ToEven, 32767);
    FAIL() << "no overflow";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.code, kErrOverflow);
  }
}
