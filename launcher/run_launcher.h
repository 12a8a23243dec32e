#pragma once
// The launcher's main sequence and the ways in which it ends on its own account.
#include <string>
#include <string_view>
#include <vector>

// The whole run, args being the words after the program's name; never returns.
[[noreturn]] void RunLauncher(const std::vector<std::string>& args);
// The session's user with security off: NETUSER (null when unset) in name case, "UNKNOWN" when
// it is unset or empty, cut or padded to 20 characters.
std::string NetworkUser(const char* netuser);

// Records a run-time failure as pending and ends through FatalExit.
[[noreturn]] void FatalErrorHandler(int code);
// The common end: a pending failure's message on a screen cleared to the start-up colours
// (exit status 1), otherwise the screen wiped to them (exit status 0).
[[noreturn]] void FatalExit();
// The message on row 2 of a screen wiped to the start-up colours; exit status 0 when the user
// gave up, the status given for a refusal.
[[noreturn]] void AbortWithMessage(std::string_view message, int exitStatus = 0);
// Gives the terminal back and ends the process with the status.
[[noreturn]] void EndLauncher(int status);
