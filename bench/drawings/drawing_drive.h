#pragma once
// Drive C of the DOS layer on a fresh temporary directory of 998 drawings of random sizes and
// dates, always the same ones; C:\ is the current directory.
#include <string>

// The host directory, named from prefix; the caller removes it.
std::string MakeDrawingDrive(const std::string& prefix);
