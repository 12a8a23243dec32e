#pragma once
// The one seam between the cell model and the outside world: a real terminal, or a scripted
// one for tests. Everything the screens draw lives in the model; a terminal only shows it.
#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

using Instant = std::chrono::steady_clock::time_point;
// A key wait without a limit: it ends only when a key comes.
inline constexpr Instant kNoDeadline = Instant::max();

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// Page 0 as the adapter holds it: character byte, then attribute byte, row by row.
inline constexpr int kScreenBytes = kScreenRows * kScreenColumns * 2;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;
// Per cell of page 0, row by row: shown in the terminal's own default colours, whatever its
// attribute, so that what a program leaves behind looks as the terminal did before it.
using DefaultColourMarks = std::array<bool, kScreenCells>;

struct CursorState {
  int16_t row;  // 1-25
  int16_t col;  // 1-80
  bool shown;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the cells and the cursor.
  virtual void Present(std::span<const uint8_t, kScreenBytes> cells,
                       const DefaultColourMarks& defaultColours, CursorState cursor) = 0;
  // The next key text (see screen/keys.h), or an empty text once deadline has passed. While
  // nothing is pending, nothing but a key, a resize or a signal ends the wait.
  virtual std::string WaitKey(Instant deadline) = 0;
  virtual void Bell() = 0;
  // A monotonic clock, and a sleep until one of its instants.
  virtual Instant Now() = 0;
  virtual void SleepUntil(Instant deadline) = 0;
};
