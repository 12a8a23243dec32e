// The launch batch file of any bytes, as the session runner reads it: either a line is refused,
// or every command is a program and its words, with nothing in it that only a command
// interpreter could carry out.
#include <cstdlib>

#include "files/launch_files_batch.h"
#include "tests/fuzz/fuzz_drive.h"

namespace {

// "%%" is an escaped "%", which a program's words may carry; a lone "%" is a variable.
bool NeedsAnInterpreter(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '%' && (i + 1 == line.size() || line[++i] != '%')) return true;
  }
  return line.find_first_of("<>|\r\n\x1a") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BatchFile batch = ParseBatchFile(AsText(data, size));
  if (batch.refusedLine != 0) {
    if (batch.reason.empty()) abort();
    return 0;
  }
  int previous = 0;
  for (const BatchCommand& command : batch.commands) {
    if (command.lineNumber <= previous || command.words.empty()) abort();
    previous = command.lineNumber;
    if (NeedsAnInterpreter(command.line) || command.words[0].starts_with(':')) abort();
    for (const std::string& word : command.words) {
      if (word.empty() || word.find(' ') != std::string::npos) abort();
    }
  }
  return 0;
}
