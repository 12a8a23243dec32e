#pragma once
// The check of a job's directory before it is stored or entered, with the offer to create it.
#include <string>
#include <string_view>

// Drops one trailing backslash from path when it is longer than 3 characters. True when the
// directory exists, or did not and the user answered Y and it was created; false when the
// user answered N or it could not be created ("Unable to create " and the path on row 23).
// Why the directory is not found stands on row 22 while the question is asked; why it could
// not be created stands there after the message.
bool EnsureSubdirectory(std::string& path);
// Creates the directory, level by level when its parents are missing, counting the levels
// that fail rather than ending the run. True when it failed: every level failed, the
// directory does not exist at the end, or the path has more than 25 pieces. cause, when
// given, receives the cause line of the last level that failed.
bool MakePath(std::string path, std::string* cause = nullptr);
