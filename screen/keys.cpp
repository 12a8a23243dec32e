#include "screen/keys.h"

#include "screen/screen_state.h"
#include "util/strings.h"

std::string ReadKey() {
  Terminal* terminal = screenState.terminal;
  if (terminal == nullptr) return {};
  FlushScreen();
  // A caller that polls again after an empty answer is waiting for a key: it sleeps in the
  // terminal's input wait until one comes, rather than waking to poll.
  Instant deadline = screenState.lastPollEmpty ? kNoDeadline : terminal->Now();
  std::string key = terminal->WaitKey(deadline);
  screenState.lastPollEmpty = key.empty();
  return key;
}

std::string WaitKeyUpper() {
  std::string key;
  while (screenState.terminal != nullptr && (key = ReadKey()).empty()) {
  }
  return key.size() == 1 ? UpperAscii(key) : key;
}
