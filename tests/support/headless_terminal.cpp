/*
 * Stands in for a real terminal by moving a fake clock where a real one would block. WaitKey and
 * SleepUntil advance the same clock, and Present stamps each frame with it.
 */
#include "tests/support/headless_terminal.h"

#include <algorithm>
#include <stdexcept>

void HeadlessTerminal::Present(std::span<const uint8_t, kScreenBytes> cells,
                               const DefaultColourMarks& defaultColours, CursorState cursor) {
  PresentedFrame& frame = frames.emplace_back();
  frame.time = now;
  std::copy(cells.begin(), cells.end(), frame.cells.begin());
  frame.defaultColours = defaultColours;
  frame.cursor = cursor;
}

std::string HeadlessTerminal::WaitKey(Instant deadline) {
  if (!keys.empty()) {
    std::string key = std::move(keys.front());
    keys.pop_front();
    // A key starts the idle count afresh, so maxIdle bounds the waiting between two keys, not the
    // whole test.
    idle_ = {};
    if (beforeKey) beforeKey(key);
    return key;
  }
  ++waits;
  // A wait that only a key could end: the test's bound is where it ends.
  if (deadline == kNoDeadline) deadline = now + (maxIdle - idle_) + std::chrono::nanoseconds(1);
  if (deadline > now) {
    idle_ += deadline - now;
    now = deadline;
  }
  if (idle_ > maxIdle)
    throw std::runtime_error("headless terminal: waited for a key never scripted");
  return {};
}

void HeadlessTerminal::SleepUntil(Instant deadline) {
  if (deadline > now) now = deadline + sleepOvershoot;
}

void HeadlessTerminal::PushText(std::string_view text) {
  for (char c : text) keys.emplace_back(1, c);
}
