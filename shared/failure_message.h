#pragma once
// The texts that both programs show for a run-time failure code.
#include <string>
#include <string_view>

#include "util/run_error.h"

std::string FailureMessage(int code);
// A refusal's own text, else the code's; a missing file or path is followed by the DOS path
// that was looked for.
std::string FailureMessage(const RunError& failure);
// The line that follows the message: the DOS path, the host path and the cause as the system
// states it ("F:\\USERS\\TARVELIN.UID (/srv/cad/f/users/tarvelin.uid): read-only file
// system"); empty when the cause is not known.
std::string FailureCause(const RunError& failure);
// A line cut to width at its start, where "..." (code page 437 has no ellipsis) stands for
// what is left out: the cause, at the end, stays whole.
std::string CutAtStart(std::string_view line, size_t width);
// The cause line of a cleared exit screen: one row of 80 columns, so that the empty line and
// the cursor move one row down.
inline constexpr size_t kExitScreenColumns = 80;
inline std::string ExitScreenCause(const RunError& failure) {
  return CutAtStart(FailureCause(failure), kExitScreenColumns);
}
