#pragma once
// The job selection screen: the list of all jobs, where a job is added, edited, deleted or
// chosen. Returns when the user leaves it with Esc (or with Esc in the add dialog while there
// are no jobs); choosing a job goes on to the drawing selection in the job's directory.
#include <cstdint>

inline constexpr int16_t MaxJobs = 400;

void JobSelectionScreen();
