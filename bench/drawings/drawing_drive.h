#pragma once
// Drive C of the DOS layer on a fresh temporary directory of 998 drawings of random sizes and
// dates, always the same ones; C:\ is the current directory.
#include <string>

// The host directory, named from prefix; the caller removes it. With longNames the drawings are
// named as a Linux office names them ("Sheet 00017 ground floor.dwg"), each listed by its alias.
std::string MakeDrawingDrive(const std::string& prefix, bool longNames = false);
