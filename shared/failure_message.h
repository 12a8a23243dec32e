#pragma once
// The texts that both programs show for a run-time failure code.
#include <string>

std::string FailureMessage(int code);
