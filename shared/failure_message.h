#pragma once
// The texts that both programs show for a run-time failure code.
#include <string>

#include "util/run_error.h"

std::string FailureMessage(int code);
// The failure's own message when it carries one, else the text of its code.
std::string FailureMessage(const RunError& failure);
