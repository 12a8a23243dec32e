#pragma once
// The time of day as both programs write it.
#include <string>

// "hh:mm:ss" of the local clock; a clock that cannot be read is a run-time failure (57), so
// that no meaningless time is written or booked.
std::string ClockText();
