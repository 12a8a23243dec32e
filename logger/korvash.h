#pragma once
// The logger's one pass: settings, command word, at most one operation.
#include <string>

// commandText is the command tail as the system passes it; gives the exit status.
int RunLogger(std::string commandText);
