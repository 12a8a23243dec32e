#pragma once
// tarvelin-session: one session on this terminal. It runs the launcher beside it; when the
// launcher ended well and wrote the launch batch file during this run, it runs that file's
// program lines itself, without a command interpreter.
#include <string>
#include <string_view>
#include <vector>

#include "files/launch_files_batch.h"

// The status of the last program run (the launcher's when the batch file was not due); args are
// the words after the program's name.
int RunSession(const std::vector<std::string>& args);
// Runs the lines in order whatever their status; after a SIGHUP or SIGTERM only the last line
// (the logger's) still runs, and that signal is never passed on to it. Each line ends with the
// terminal's modes as they were before it and what was typed meanwhile discarded; the CAD line
// runs with echo off. The modes found first are kept in tempDir (none when empty) until the
// last line has ended; with the heartbeat's lock (heartbeatLock, its descriptor, else -1), the
// heartbeat there is written while the CAD line runs.
int RunBatchFile(const BatchFile& batch, std::string_view tempDir, int heartbeatLock);
