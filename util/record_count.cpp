/*
 * Divides in whole numbers and settles the rounding by comparing twice the remainder with the
 * record length.
 */
#include "util/record_count.h"

#include "util/run_error.h"

int64_t FixedRecordCount(int64_t fileBytes, int64_t recordBytes, HalfRecord half,
                         int64_t maxRecords) {
  int64_t count = fileBytes / recordBytes;
  int64_t twiceRest = 2 * (fileBytes % recordBytes);
  // 500 bytes in records of 200 leave exactly half: Up gives 3, ToEven stays at 2.
  bool roundsUp = half == HalfRecord::Up ? twiceRest >= recordBytes : count % 2 == 1;
  if (twiceRest > recordBytes || (twiceRest == recordBytes && roundsUp)) ++count;
  if (count > maxRecords) throw RunError(kErrOverflow);
  return count;
}
