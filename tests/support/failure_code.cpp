/*
 * Turns a thrown RunError into its code; other exceptions pass through.
 */
#include "tests/support/failure_code.h"

#include "util/run_error.h"

int FailureCode(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RunError& failure) {
    return failure.code;
  }
  return 0;
}
