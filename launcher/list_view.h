#pragma once
// The scrolling list of the job, drawing and user screens: ten rows from row 9, entries of a
// 1-based list (index 0 unused), the selected one under a blue bar on light grey.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int16_t kListFirstRow = 9;
inline constexpr int16_t kListRows = 10;
inline constexpr int16_t kListLastRow = kListFirstRow + kListRows - 1;

// top and bottom: the entries on the first and last used list rows; row: the screen row of
// selected, 9 + selected - top between keys.
struct ListView {
  int16_t top = 1;
  int16_t bottom = 0;
  int16_t selected = 1;
  int16_t row = kListFirstRow;
};

// Entries first to last on rows from startRow on, from col, in the current colour, each ending
// its line, cursor hidden; nothing for first > last.
void PrintListLines(int16_t startRow, int16_t col, int16_t first, int16_t last,
                    const std::vector<std::string>& list);
// Entries top to bottom on the list rows in light grey on black.
void RedrawList(const ListView& view, int16_t col, const std::vector<std::string>& list);
void ShowBar(const ListView& view, int16_t col, const std::vector<std::string>& list);
void HideBar(const ListView& view, int16_t col, const std::vector<std::string>& list);
// The first page of count entries with the first selected.
ListView FirstPage(int16_t count);
// A page of count entries with entry selected on it, as far up as the list allows.
ListView PageAt(int16_t count, int16_t selected);

// Down, Up, PgDn, PgUp, Home and End move the selection and the page; true for those keys
// (whether or not anything moved), false for any other key.
bool MoveInList(ListView& view, const std::string& key, int16_t count, int16_t col,
                const std::vector<std::string>& list);
// The next key of a list screen: End once after an entry was added, so that the page goes to
// the new entry at the list's end; otherwise the key pressed, a letter in upper case.
std::string NextListKey(bool& justAdded);
// After entry view.selected was removed from its file: closes the gap in the list (which
// grows to hold count + 1 entries if it must), lowers count and brings the page and the bar
// up to date. blankWidth is the width of the blank line that erases a list row.
void RemoveFromList(ListView& view, std::vector<std::string>& list, int16_t& count, int16_t col,
                    int16_t blankWidth);
