#pragma once
// A job number names its log file (<job number>.LOG in the log directory), so both programs
// accept only job numbers that make a plain file name there.
#include <string_view>

// Trimmed of blanks, 1 to 8 characters that a DOS file name may hold (letters, digits and
// !#$%&'()-@^_`{}~), and no device name (CON, NUL, PRN, AUX, COM1-4, LPT1-3), in either case.
bool IsUsableJobNumber(std::string_view jobNumber);
