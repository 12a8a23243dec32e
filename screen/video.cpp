#include "screen/video.h"

#include "screen/pacing.h"
#include "screen/screen_state.h"

void DirectPrint(std::string_view text, int16_t row, int16_t col, int16_t attribute, int16_t page,
                 int16_t /*fast*/) {
  int32_t offset = CellOffset(row, col) + page * kBiosPageBytes;
  for (char c : text) {
    PokeVideo(offset, static_cast<uint8_t>(c));
    PokeVideo(offset + 1, static_cast<uint8_t>(attribute));
    offset += 2;
  }
}

void SetRectAttr(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute,
                 int16_t page, int16_t /*fast*/) {
  int rows = bottom - top + 1;
  int columns = right - left + 1;
  // Always 80 columns and 4096-byte pages, whatever the BIOS says.
  int32_t rowStart = page * 4096 + ((top - 1) * 80 + (left - 1)) * 2 + 1;
  for (int r = 0; r < rows; ++r, rowStart += 160) {
    for (int c = 0; c < columns; ++c) PokeVideo(rowStart + c * 2, static_cast<uint8_t>(attribute));
  }
}

void RectCells(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t& count) {
  count = static_cast<int16_t>((bottom - top + 1) * (right - left + 1));
}

void VideoMode(int16_t& mode, int16_t& columns, int16_t& page) {
  mode = 3;
  columns = kBiosColumns;
  page = 0;
}

// Four retrace starts before each of the 2000 cells: a quarter of a second on a VGA display.
constexpr int kWipeRetracesPerCell = 4;

void WipeScreen(int16_t attribute) {
  // Text rows from the page size, in the adapter's 8-bit arithmetic: 25 for 4096-byte pages.
  uint8_t rows = static_cast<uint8_t>(static_cast<uint8_t>(kBiosPageBytes / kBiosColumns) / 2);
  constexpr int kPassStarts[8] = {4, 3, 5, 2, 6, 1, 7, 0};
  for (int start : kPassStarts) {
    for (int i = 0; i < rows * 10; ++i) {
      PaceRetraces(kWipeRetracesPerCell);
      int32_t offset = (start + i * 8) * 2;
      PokeConsoleCell(offset, ' ', static_cast<uint8_t>(attribute));
    }
  }
  FinishPacing();
}

void ClearSpan(int16_t left, int16_t right) {
  int16_t row = screenState.cursor.row;
  uint8_t attribute = PeekVideo(CellOffset(row, screenState.cursor.col) + 1);
  int32_t offset = CellOffset(row, left);
  for (int i = 0; i < right - left + 1; ++i, offset += 2) {
    PokeVideo(offset, ' ');
    PokeVideo(offset + 1, attribute);
  }
}
