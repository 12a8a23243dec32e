#pragma once
// Drive C of the DOS layer on a fresh temporary directory of count drawings (by default as many
// as the list holds, 998) of random sizes and dates, always the same ones; C:\ is the current
// directory.
#include <string>

#include "launcher/dir_list.h"

// Makes root the DOS layer's drive C, with C:\ current.
void UseAsDriveC(const std::string& root);
// The host directory, named from prefix; the caller removes it. With longNames the drawings are
// named as a Linux office names them ("Sheet 00017 ground floor.dwg"), each listed by its alias.
std::string MakeDrawingDrive(const std::string& prefix, bool longNames = false,
                             int count = kMaxDirEntries);
