#include "screen/keys.h"

#include <chrono>

#include "screen/screen_state.h"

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
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
    key[0] = static_cast<char>(key[0] - 'a' + 'A');
  return key;
}
