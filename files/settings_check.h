#pragma once
// What tarvelin-site check says of a configuration text: each line that the programs read
// otherwise than it reads, as the programs' own lookup and value rules take it.
#include <string>
#include <string_view>
#include <vector>

struct ConfigWarning {
  int line;  // from 1; 0 for the file as a whole
  std::string text;
};

// Lines with a key that no program reads (lines that start with "#", and lines without "=",
// are comments), keys given again, empty values, and values of security, sort, mintime and
// journal that the programs take as another one.
std::vector<ConfigWarning> ConfigTextWarnings(std::string_view config);
