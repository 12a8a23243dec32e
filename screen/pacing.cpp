/*
 * Turns counts of retrace starts into sleeps on the terminal's clock, with the running effect kept
 * in screenState.pacing. The first PaceRetraces starts an effect, later calls add to its total,
 * and FinishPacing ends it so that the next call starts afresh.
 */
#include "screen/pacing.h"

#include <chrono>

#include "screen/screen_state.h"
#include "util/retrace.h"

namespace {

constexpr std::chrono::nanoseconds kFrame{1'000'000'000 / 60};

Instant EffectDeadline(const EffectPacing& pacing) {
  // Worked out from the whole count at every call, so rounding to nanoseconds does not add up over
  // the steps.
  std::chrono::duration<double> elapsed(static_cast<double>(pacing.retraceStarts) *
                                        kRetraceSeconds);
  return pacing.start + std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
}

}  // namespace

void PaceRetraces(int32_t retraceStarts) {
  Terminal* terminal = screenState.terminal;
  if (terminal == nullptr) return;
  EffectPacing& pacing = screenState.pacing;
  if (!pacing.running) {
    pacing.running = true;
    pacing.start = terminal->Now();
    pacing.retraceStarts = 0;
    pacing.nextFrame = pacing.start + kFrame;
  }
  pacing.retraceStarts += retraceStarts;
  // The steps before the next frame are not seen, so they run on without waiting.
  while (EffectDeadline(pacing) >= pacing.nextFrame) {
    terminal->SleepUntil(pacing.nextFrame);
    PresentScreen();
    Instant now = terminal->Now();
    // Frame times already past are skipped: if presenting lasts until 40 ms after the start, the
    // next frame is due at about 50 ms.
    do pacing.nextFrame += kFrame;
    while (pacing.nextFrame <= now);
  }
}

void PaceRetracePause(int16_t count) {
  int32_t retraceStarts = RetraceStartsOfPause(count);
  if (retraceStarts > 0) PaceRetraces(retraceStarts);
}

void FinishPacing() {
  Terminal* terminal = screenState.terminal;
  EffectPacing& pacing = screenState.pacing;
  if (terminal == nullptr || !pacing.running) return;
  terminal->SleepUntil(EffectDeadline(pacing));
  PresentScreen();
  pacing.running = false;
}
