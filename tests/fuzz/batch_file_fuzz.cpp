// The launch batch file as the session runner reads it: any bytes give either program lines
// that no command interpreter is needed for, or a refusal that names a line and runs nothing.
#include <cstdlib>

#include "site/batch_file.h"
#include "tests/fuzz/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BatchFile batch = ParseBatchFile(AsText(data, size));
  if (batch.refusedLine != 0) {
    if (!batch.commands.empty() || batch.reason.empty() || batch.refusedLine < 1) abort();
    return 0;
  }
  int previous = 0;
  for (const BatchCommand& command : batch.commands) {
    if (command.words.empty() || command.lineNumber <= previous) abort();
    previous = command.lineNumber;
    if (command.line.find_first_of("<>|%") != std::string::npos) abort();
    for (const std::string& word : command.words) {
      if (word.empty() || word.find_first_of(" \t\r\n") != std::string::npos) abort();
      for (char c : word) {
        if (static_cast<unsigned char>(c) < 32) abort();
      }
    }
  }
  return 0;
}
