#pragma once
// tarvelin-report, one run: finds and reads the journal, writes the report, gives the exit
// status (0; 1 when --check finds differences; 2 on a wrong command line or a failure).
#include <string>
#include <vector>

int RunReport(const std::vector<std::string>& args);
