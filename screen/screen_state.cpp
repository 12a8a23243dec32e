/*
 * Holds the one screen model and hands it to the attached terminal. Pokes change only the model
 * and raise the changed flag; the terminal sees the result when PresentScreen runs or when
 * FlushScreen finds the flag raised.
 */
#include "screen/screen_state.h"

#include <span>

namespace {

// What a freshly started PC shows: blanks in light grey on black, cursor at the top left.
ScreenState StartState(Terminal* terminal) {
  ScreenState state = {};
  for (int i = 0; i < kVideoBytes; i += 2) {
    state.video[i] = ' ';
    state.video[i + 1] = 0x07;
  }
  state.cursor = {1, 1, true};
  state.fg = 7;
  state.bg = 0;
  // Makes the first flush show the blank screen even if nothing has been written yet.
  state.changed = true;
  state.terminal = terminal;
  return state;
}

}  // namespace

ScreenState screenState = StartState(nullptr);

void AttachTerminal(Terminal* terminal) {
  // Replaces the whole state, so a running effect, a pending wrap and the last poll's answer are
  // forgotten too.
  screenState = StartState(terminal);
}

void PokeVideo(int32_t offset, uint8_t value) {
  if (offset < 0 || offset >= kVideoBytes) return;
  screenState.video[offset] = value;
  // Both bytes of a cell share one mark: offsets 160 and 161 belong to cell 80.
  if (offset < kScreenBytes) screenState.defaultColours[offset / 2] = false;
  screenState.changed = true;
}

void PokeConsoleCell(int32_t offset, uint8_t character, uint8_t attribute) {
  PokeVideo(offset, character);
  PokeVideo(offset + 1, attribute);
  // Must follow the two pokes, since each of them clears the mark.
  if (offset >= 0 && offset < kScreenBytes) {
    screenState.defaultColours[offset / 2] = screenState.useTerminalDefault;
  }
}

uint8_t PeekVideo(int32_t offset) {
  if (offset < 0 || offset >= kVideoBytes) return 0;
  return screenState.video[offset];
}

int32_t CellOffset(int16_t row, int16_t col) {
  return ((row - 1) * kBiosColumns + (col - 1)) * 2;
}

void MarkScreenChanged() {
  screenState.changed = true;
}

void PresentScreen() {
  if (screenState.terminal == nullptr) return;
  screenState.terminal->Present(
      std::span<const uint8_t, kScreenBytes>(screenState.video.data(), kScreenBytes),
      screenState.defaultColours, screenState.cursor);
  screenState.changed = false;
}

void FlushScreen() {
  if (screenState.changed) PresentScreen();
}
