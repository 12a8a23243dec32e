#pragma once
// DOS file specifications: split into drive, directory and name, and checked and completed
// against the current drive and directory.
#include <string>
#include <string_view>

struct FileSpecParts {
  std::string drive;      // one letter or empty
  std::string directory;  // without trailing backslash; "\" for the root; may be empty
  std::string name;
};
FileSpecParts PARSEFSP(std::string_view fileSpec);

struct CheckedFileSpec {
  std::string full;  // upper case; meaningful only with code 0
  int code;          // 0 valid, -1 invalid, 1 no such drive, 2 no such directory
};
CheckedFileSpec CHKFSPEC(std::string_view fileSpec, std::string_view defaultExt);
