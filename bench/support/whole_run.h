#pragma once
// Programs timed as whole processes, and the median of such timings.
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

struct WholeRun {
  double microseconds;  // wall time from the spawn to the end of the wait
  rusage usage;         // of the process: processor time, peak memory
};

// Runs argv[0] (a path) with its output to /dev/null. Ends the benchmark when it cannot be
// started, or when it does not exit with a code of at most highestExitCode.
WholeRun TimedRun(const std::vector<std::string>& argv, int highestExitCode = 0);

double Median(std::vector<double> values);
// The median wall time of body over runs calls, in microseconds.
double MedianMicroseconds(int runs, const std::function<void()>& body);
