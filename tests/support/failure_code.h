#pragma once
// The code of the run-time failure that an action throws.
#include <functional>

// The RunError code that fn throws, 0 if it throws none.
int FailureCode(const std::function<void()>& fn);
