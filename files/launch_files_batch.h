#pragma once
// The launch batch file as the session runner reads it: "@echo off" and program lines, nothing
// that would need a command interpreter. The whole file is checked before any line runs.
#include <string>
#include <string_view>
#include <vector>

struct BatchCommand {
  int lineNumber;                  // from 1
  std::string line;                // as written, without its line end
  std::vector<std::string> words;  // split at blanks; the first names the program
};

struct BatchFile {
  std::vector<BatchCommand> commands;  // in the order they run
  // When a line cannot be run without a command interpreter: which line, and why.
  int refusedLine = 0;
  std::string refusedText;
  std::string reason;
};

// Lines end at CR LF or LF; a Ctrl-Z ends the file, as DOS reads batch files. Blank lines are
// skipped. "%%" is one "%" in a word; a lone "%" is a variable, refused.
BatchFile ParseBatchFile(std::string_view bytes);
