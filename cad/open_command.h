#pragma once
// The CAD program's command as the site gives it to tarvelin-cad-open, in the file
// tarvelin-cad-open.cfg beside the adapter: its first line, split into words at blanks and
// tabs once, when read. The word %f stands for the drawing's absolute host path and %s for a
// user's own script's; each replaces one whole word, so a path with blanks, "$(...)" or ";"
// stays one argument of the program, which is started without a shell.
#include <string>
#include <string_view>
#include <vector>

struct CadCommand {
  std::vector<std::string> words;
  bool takesDrawing = false;  // holds %f
  bool takesScript = false;   // holds %s
};

// The command of the file's text; a file whose first line holds no program throws a RunError
// of code kErrRefused that says why.
CadCommand ParseCadCommand(std::string_view fileText);
// The program's argument vector: %f and %s replaced, or left out when the drawing or the script
// is empty.
std::vector<std::string> CommandArguments(const CadCommand& command, const std::string& drawing,
                                          const std::string& script);
