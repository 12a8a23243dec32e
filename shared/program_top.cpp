/*
 * Runs a program's body and turns whatever it throws into a RunError, from which the other
 * functions make the error text and the exit status.
 */
#include "shared/program_top.h"

#include <cstdio>
#include <new>

#include "shared/failure_message.h"

namespace {

// Must be called from within a catch block: the bare throw raises the exception being handled
// again, and without one it ends the process. A SettingsError is no RunError and so comes out as
// kErrInternal.
RunError CurrentFailure() {
  try {
    throw;
  } catch (const RunError& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return RunError(kErrOutOfMemory);
  } catch (...) {
    return RunError(kErrInternal);
  }
}

}  // namespace

int RunProgram(const std::function<int()>& body,
               const std::function<int(const RunError&)>& onFailure) {
  try {
    return body();
  } catch (...) {
    return onFailure(CurrentFailure());
  }
}

int FailureStatus(const RunError& failure, int failureStatus) {
  return failure.code == kErrUsage ? 2 : failureStatus;
}

int ComplainAndEnd(std::string_view program, const RunError& failure, int failureStatus) {
  int length = static_cast<int>(program.size());
  std::fprintf(stderr, "%.*s: %s\n", length, program.data(), FailureMessage(failure).c_str());
  if (failure.code == kErrUsage) {
    std::fprintf(stderr, "Try '%.*s --help' for more information.\n", length, program.data());
  }
  return FailureStatus(failure, failureStatus);
}
