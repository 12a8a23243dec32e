#include "screen/keys.h"

#include <chrono>

#include "screen/screen_state.h"
#include "util/strings.h"

namespace {

constexpr std::chrono::milliseconds kIdlePollWait{50};

}  // namespace

std::string ReadKey() {
  Terminal* terminal = screenState.terminal;
  if (terminal == nullptr) return {};
  FlushScreen();
  Instant deadline = terminal->Now();
  if (screenState.lastPollEmpty) deadline += kIdlePollWait;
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
