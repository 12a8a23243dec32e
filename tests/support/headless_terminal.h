#pragma once
// A terminal for tests: keys come from a script, time is fake and passes only when the model
// waits, and every frame it was shown is kept for inspection.
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/terminal.h"

struct PresentedFrame {
  Instant time;
  std::array<uint8_t, kScreenBytes> cells;
  DefaultColourMarks defaultColours;
  CursorState cursor;
};

class HeadlessTerminal final : public Terminal {
 public:
  void Present(std::span<const uint8_t, kScreenBytes> cells,
               const DefaultColourMarks& defaultColours, CursorState cursor) override;
  // Takes the next scripted key at once; with none left, lets fake time run to the deadline,
  // and throws once the model has waited longer than maxIdle for a key that never comes (at
  // once for a wait without deadline).
  std::string WaitKey(Instant deadline) override;
  void Bell() override { ++bells; }
  Instant Now() override { return now; }
  void SleepUntil(Instant deadline) override;

  // Each byte of text as one key.
  void PushText(std::string_view text);

  std::deque<std::string> keys;
  Instant now{};
  std::vector<PresentedFrame> frames;
  int bells = 0;
  // Calls of WaitKey, each a wake-up of a real terminal's input wait.
  int waits = 0;
  std::chrono::nanoseconds maxIdle = std::chrono::minutes(10);
  // Called with each scripted key just before the model gets it: what another workstation does
  // while the user looks at the screen.
  std::function<void(const std::string& key)> beforeKey;
  // Every sleep ends this much late, as on a loaded machine.
  std::chrono::nanoseconds sleepOvershoot{0};

 private:
  std::chrono::nanoseconds idle_{0};
};
