/*
 * Keeps a ten-row page over a longer list and repaints it as the selection moves or an entry goes.
 * MoveInList maps a key to a helper: a step inside the page repaints just two rows through
 * MoveBar, while a change of page goes through ShowPage. RemoveFromList changes the list, the
 * count and the view together, since the page limits depend on all three. The position lives in
 * the caller's ListView, so the same view, list and count must be passed from call to call.
 */
#include "launcher/list_view.h"

#include <algorithm>

#include "launcher/dialogs.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/windows.h"

namespace {

// An index outside the list gives an empty text. The static string keeps the returned reference
// valid after the call.
const std::string& Entry(const std::vector<std::string>& list, int16_t index) {
  static const std::string kEmpty;
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : kEmpty;
}

void ShowPage(ListView& view, int16_t top, int16_t bottom, int16_t row, int16_t selected,
              int16_t col, const std::vector<std::string>& list) {
  view.top = top;
  view.bottom = bottom;
  // Repaints the rows in plain colours, which also wipes the old bar; top and bottom must be set
  // by now, row and selected before ShowBar.
  RedrawList(view, col, list);
  view.row = row;
  view.selected = selected;
  ShowBar(view, col, list);
}

void MoveBar(ListView& view, int16_t step, int16_t col, const std::vector<std::string>& list) {
  // HideBar finds the old bar through row and selected, so it has to run before they change.
  HideBar(view, col, list);
  view.row += step;
  view.selected += step;
  ShowBar(view, col, list);
}

// Scrolls by one entry; the bar stays on its row.
void Scroll(ListView& view, int16_t step, int16_t col, const std::vector<std::string>& list) {
  // top and selected move by the same step, so row = 9 + selected - top still holds with row
  // unchanged.
  ShowPage(view, view.top + step, view.bottom + step, view.row, view.selected + step, col, list);
}

void Down(ListView& view, int16_t count, int16_t col, const std::vector<std::string>& list) {
  if (view.selected < view.bottom) {
    MoveBar(view, 1, col, list);
  } else if (view.selected == view.bottom && view.bottom < count) {
    Scroll(view, 1, col, list);
  }
}

void Up(ListView& view, int16_t col, const std::vector<std::string>& list) {
  if (view.selected > view.top) {
    MoveBar(view, -1, col, list);
  } else if (view.selected == view.top && view.top > 1) {
    Scroll(view, -1, col, list);
  }
}

void PageDown(ListView& view, int16_t count, int16_t col, const std::vector<std::string>& list) {
  if (count <= kListRows) return;
  // A full page down if ten entries or more remain below, else the last page. With 25 entries, top
  // goes 1, 11, 16 and then stays.
  int16_t top = view.top < count - 19 ? view.top + kListRows : count - 9;
  if (top == view.top) return;
  ShowPage(view, top, top + 9, kListFirstRow, top, col, list);
}

void PageUp(ListView& view, int16_t count, int16_t col, const std::vector<std::string>& list) {
  if (count <= kListRows) return;
  int16_t top = view.top > kListRows ? view.top - kListRows : 1;
  if (top == view.top) return;
  ShowPage(view, top, top + 9, kListFirstRow, top, col, list);
}

void End(ListView& view, int16_t count, int16_t col, const std::vector<std::string>& list) {
  if (count <= kListRows) {
    // A short list starts on row 9, so entry count stands on row count + 8: entry 4 of 4 on row
    // 12.
    ShowPage(view, 1, count, count + 8, count, col, list);
  } else {
    ShowPage(view, count - 9, count, kListLastRow, count, col, list);
  }
}

// Entries selected + 1 to last + 1 one index lower; the removed entry goes to last + 1.
void Shift(std::vector<std::string>& list, int16_t selected, int16_t last) {
  std::rotate(list.begin() + selected, list.begin() + selected + 1, list.begin() + last + 2);
}

}  // namespace

void PrintListLines(int16_t startRow, int16_t col, int16_t first, int16_t last,
                    const std::vector<std::string>& list) {
  for (int16_t i = first; i <= last; ++i) {
    LocateCursor(static_cast<int16_t>(startRow + i - first), col);
    SetCursorShown(false);
    PrintLine(Entry(list, i));
  }
}

// Rows below bottom are not touched, so a list that shrinks must blank its old last row itself.
void RedrawList(const ListView& view, int16_t col, const std::vector<std::string>& list) {
  SetConsoleColor(kLightGrey, kBlack);
  PrintListLines(kListFirstRow, col, view.top, view.bottom, list);
}

void ShowBar(const ListView& view, int16_t col, const std::vector<std::string>& list) {
  PrintAt(Entry(list, view.selected), view.row, col, kBlue, kLightGrey);
}

void HideBar(const ListView& view, int16_t col, const std::vector<std::string>& list) {
  PrintAt(Entry(list, view.selected), view.row, col, kLightGrey, kBlack);
}

ListView FirstPage(int16_t count) {
  return ListView{1, std::min<int16_t>(count, kListRows), 1, kListFirstRow};
}

bool MoveInList(ListView& view, const std::string& key, int16_t count, int16_t col,
                const std::vector<std::string>& list) {
  if (key == KeyDown) {
    Down(view, count, col, list);
  } else if (key == KeyUp) {
    Up(view, col, list);
  } else if (key == KeyPgDn) {
    PageDown(view, count, col, list);
  } else if (key == KeyPgUp) {
    PageUp(view, count, col, list);
  } else if (key == KeyHome) {
    ShowPage(view, 1, std::min<int16_t>(count, kListRows), kListFirstRow, 1, col, list);
  } else if (key == KeyEnd) {
    End(view, count, col, list);
  } else {
    return false;
  }
  return true;
}

void RemoveFromList(ListView& view, std::vector<std::string>& list, int16_t& count, int16_t col,
                    int16_t blankWidth) {
  const std::string blank(blankWidth, ' ');
  // Shift with last = count rotates up to and including index count + 1, which takes count + 2
  // elements with the unused index 0.
  if (list.size() < static_cast<size_t>(count) + 2) list.resize(count + 2);
  // Last entry of a long list: the page moves up by one and the bar stays on the bottom row, on
  // the new last entry.
  if (view.selected == count && count > kListRows) {
    list[view.selected] = blank;
    --count;
    ShowPage(view, count - 9, count, kListLastRow, count, col, list);
  } else if (view.selected == count) {
    list[view.selected] = blank;
    PrintAt(blank, view.row, col, kLightGrey, kBlack);
    --view.row;
    --count;
    view.bottom = count;
    --view.selected;
    ShowBar(view, col, list);
  } else if (view.bottom == count && count <= kListRows) {
    Shift(list, view.selected, count);
    list[count] = blank;
    // Drawn before count and bottom drop, so that the blank now at the old last index erases the
    // row no longer used.
    RedrawList(view, col, list);
    --count;
    view.bottom = count;
    ShowBar(view, col, list);
  } else if (view.bottom == count) {
    Shift(list, view.selected, count);
    // The last page of a long list stays full by taking in one entry above. With 25 entries, top
    // 16 and entry 20 removed, the page becomes 15 to 24 and the bar goes to entry 19, still on
    // row 13.
    --view.top;
    --count;
    view.bottom = count;
    RedrawList(view, col, list);
    --view.selected;
    ShowBar(view, col, list);
  } else {
    // Entries remain below the page, so top and bottom stay and the next entry moves up under the
    // bar. count drops first, so the removed entry lands on the old last index and is blanked
    // there.
    --count;
    Shift(list, view.selected, count);
    list[count + 1] = blank;
    RedrawList(view, col, list);
    ShowBar(view, col, list);
  }
}

std::string NextListKey(bool& justAdded) {
  if (!justAdded) return WaitKeyUpper();
  justAdded = false;
  return KeyEnd;
}

ListView PageAt(int16_t count, int16_t selected) {
  ListView view;
  // The selected entry comes first on the page unless that would leave rows unused at the end. Of
  // 25 entries, 20 gives top 16 and row 13; of 4 entries, 3 gives top 1 and row 11.
  view.top = std::max<int16_t>(1, std::min<int16_t>(selected, count - kListRows + 1));
  view.bottom = std::min<int16_t>(count, view.top + kListRows - 1);
  view.selected = selected;
  view.row = static_cast<int16_t>(kListFirstRow + selected - view.top);
  return view;
}
