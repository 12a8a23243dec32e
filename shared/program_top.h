#pragma once
// The one top of every program: whatever a run throws becomes one RunError, which the program
// turns into its message and its exit status.
#include <functional>
#include <string>
#include <string_view>

#include "util/run_error.h"

// Runs body and gives its status; a failure it throws is handed to onFailure as a RunError
// (memory exhausted as kErrOutOfMemory, anything else as kErrInternal), and onFailure's result
// is the status. What a failure says is FailureMessage(failure).
int RunProgram(const std::function<int()>& body,
               const std::function<int(const RunError&)>& onFailure);

// The status of a failure: 2 for a wrong command line, else failureStatus.
int FailureStatus(const RunError& failure, int failureStatus = 1);
// The command-line tools' end: "program: text" on standard error, and for a wrong command line
// "Try 'program --help' for more information." with status 2; else failureStatus.
int ComplainAndEnd(std::string_view program, const RunError& failure, int failureStatus = 1);
