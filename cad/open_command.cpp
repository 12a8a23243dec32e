/*
 * Parsing keeps the words as written and notes which placeholders occur; the paths come in only
 * when CommandArguments builds the argument vector.
 */
#include "cad/open_command.h"

#include "util/run_error.h"

CadCommand ParseCadCommand(std::string_view fileText) {
  std::string_view line = fileText.substr(0, fileText.find('\n'));
  // Without this, a file with CRLF line ends would leave "%s\r" as its last word, which matches no
  // placeholder.
  if (line.ends_with('\r')) line.remove_suffix(1);
  CadCommand command;
  for (size_t at = 0; at < line.size();) {
    size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = line.size();
    std::string word(line.substr(start, end - start));
    // Only a whole word counts: "--file=%f" sets no flag and is passed on unchanged.
    command.takesDrawing |= word == "%f";
    command.takesScript |= word == "%s";
    command.words.push_back(std::move(word));
    at = end;
  }
  if (command.words.empty()) throw RunError(kErrRefused, "its first line names no program");
  // As no placeholder can stand first, CommandArguments has the program at index 0 even when both
  // paths are empty.
  if (command.words.front() == "%f" || command.words.front() == "%s") {
    throw RunError(kErrRefused, "its first word is no program but " + command.words.front());
  }
  return command;
}

std::vector<std::string> CommandArguments(const CadCommand& command, const std::string& drawing,
                                          const std::string& script) {
  std::vector<std::string> arguments;
  for (const std::string& word : command.words) {
    if (word == "%f") {
      if (!drawing.empty()) arguments.push_back(drawing);
    } else if (word == "%s") {
      if (!script.empty()) arguments.push_back(script);
    } else {
      arguments.push_back(word);
    }
  }
  return arguments;
}
