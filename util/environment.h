#pragma once
// Numbers that the environment sets for tests and sites.
#include <optional>

// The decimal value of the environment variable name; none when it is unset, empty or not a
// whole number.
std::optional<long> EnvironmentNumber(const char* name);
