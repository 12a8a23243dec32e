#include <string>

#include "logger/korvash.h"

int main(int argc, char** argv) {
  // The command tail as DOS passes it: the text after the program name.
  std::string commandText;
  for (int i = 1; i < argc; ++i) {
    commandText += ' ';
    commandText += argv[i];
  }
  return RunLogger(std::move(commandText));
}
