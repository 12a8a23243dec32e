#pragma once
// tarvelin-site check [DIR], as testparm and sshd -t: the site's tarvelin.cfg read as the
// programs read it, each setting's value as they take it, and a warning for each line, value,
// directory or file that works otherwise than it reads.
#include <filesystem>
#include <string>
#include <vector>

// The words after "check"; the status: 0 clean, 1 with warnings. A wrong command line or a DIR
// that holds no site throws RunError(kErrUsage, message).
int CheckCommand(const std::vector<std::string>& words);
// The check that init ends with, on the site it laid out (whose drives are the current ones):
// the warnings only, then one line that counts them; gives their number.
size_t CheckLaidOutSite(const std::filesystem::path& root);
