#pragma once
// The texts that both programs show for a run-time failure code.
#include <string>

#include "util/run_error.h"

std::string FailureMessage(int code);
// A refusal's own text, else the code's; a missing file or path is followed by the DOS path
// that was looked for.
std::string FailureMessage(const RunError& failure);
