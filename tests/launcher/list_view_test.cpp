// The list component on a headless screen: every move of the key table and the five delete
// cases, for short lists, a list of one page and a bit, two and a half pages and the longest.
#include "launcher/list_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "tests/support/screen_fixture.h"

namespace {

constexpr int16_t kCol = 6;
constexpr int kBarAttr = 0x71;
constexpr int kEntryAttr = 0x07;

std::string Line(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "entry %03d", n);
  return std::string(text) + std::string(60, '.');  // 69 characters, as a job line
}

std::vector<std::string> MakeList(int count) {
  std::vector<std::string> list(count + 11);
  for (int i = 1; i <= count; ++i) list[i] = Line(i);
  return list;
}

struct View {
  int top, bottom, selected, row;
  bool operator==(const View&) const = default;
};

View Of(const ListView& v) {
  return {v.top, v.bottom, v.selected, v.row};
}

ListView From(const View& v) {
  return ListView{static_cast<int16_t>(v.top), static_cast<int16_t>(v.bottom),
                  static_cast<int16_t>(v.selected), static_cast<int16_t>(v.row)};
}

std::ostream& operator<<(std::ostream& out, const View& v) {
  return out << "{top " << v.top << ", bottom " << v.bottom << ", selected " << v.selected
             << ", row " << v.row << "}";
}

class ListViewTest : public ScreenTest {
 protected:
  // The list rows show entries top..bottom of list, the bar on view.row and nowhere else.
  void ExpectScreen(const ListView& view, const std::vector<std::string>& list,
                    const std::string& where) {
    for (int i = view.top; i <= view.bottom; ++i) {
      int row = kListFirstRow + i - view.top;
      EXPECT_EQ(TextAt(row, kCol, 69), list[i]) << where << " row " << row;
      EXPECT_EQ(AttrAt(row, kCol), row == view.row ? kBarAttr : kEntryAttr)
          << where << " row " << row;
    }
  }
  void PaintFirstPage(const ListView& view, const std::vector<std::string>& list) {
    RedrawList(view, kCol, list);
    ShowBar(view, kCol, list);
  }
};

// The view holds its shape between keys.
void ExpectConsistent(const ListView& v, int count, const std::string& where) {
  EXPECT_EQ(v.row, kListFirstRow + v.selected - v.top) << where;
  EXPECT_GE(v.selected, v.top) << where;
  EXPECT_LE(v.selected, v.bottom) << where;
  if (count > kListRows) {
    EXPECT_EQ(v.bottom, v.top + 9) << where;
  } else {
    EXPECT_EQ(v.top, 1) << where;
    EXPECT_EQ(v.bottom, count) << where;
  }
}

struct MoveCase {
  int count;
  View before;
  const std::string* key;
  View after;
};

const std::string kNone = "X";

// clang-format off
const MoveCase kMoves[] = {
    // Down: bar moves, the page scrolls by one at the last row, nothing at the last entry.
    {1,   {1, 1, 1, 9},        &KeyDown, {1, 1, 1, 9}},
    {5,   {1, 5, 2, 10},       &KeyDown, {1, 5, 3, 11}},
    {10,  {1, 10, 10, 18},     &KeyDown, {1, 10, 10, 18}},
    {12,  {1, 10, 10, 18},     &KeyDown, {2, 11, 11, 18}},
    {25,  {16, 25, 25, 18},    &KeyDown, {16, 25, 25, 18}},
    {400, {1, 10, 10, 18},     &KeyDown, {2, 11, 11, 18}},
    // Up: likewise at the first row, nothing at entry 1.
    {1,   {1, 1, 1, 9},        &KeyUp,   {1, 1, 1, 9}},
    {7,   {1, 7, 4, 12},       &KeyUp,   {1, 7, 3, 11}},
    {12,  {3, 12, 3, 9},       &KeyUp,   {2, 11, 2, 9}},
    {25,  {1, 10, 1, 9},       &KeyUp,   {1, 10, 1, 9}},
    {400, {391, 400, 391, 9},  &KeyUp,   {390, 399, 390, 9}},
    // PgDn: nothing for one page; ten on while a whole page is left, then the last page.
    {1,   {1, 1, 1, 9},        &KeyPgDn, {1, 1, 1, 9}},
    {10,  {1, 10, 4, 12},      &KeyPgDn, {1, 10, 4, 12}},
    {12,  {1, 10, 4, 12},      &KeyPgDn, {3, 12, 3, 9}},
    {25,  {1, 10, 1, 9},       &KeyPgDn, {11, 20, 11, 9}},
    {25,  {11, 20, 11, 9},     &KeyPgDn, {16, 25, 16, 9}},
    {25,  {16, 25, 20, 13},    &KeyPgDn, {16, 25, 20, 13}},
    {400, {381, 390, 385, 13}, &KeyPgDn, {391, 400, 391, 9}},
    {400, {380, 389, 380, 9},  &KeyPgDn, {390, 399, 390, 9}},
    // PgUp: the mirror image.
    {2,   {1, 2, 2, 10},       &KeyPgUp, {1, 2, 2, 10}},
    {12,  {3, 12, 12, 18},     &KeyPgUp, {1, 10, 1, 9}},
    {25,  {16, 25, 16, 9},     &KeyPgUp, {6, 15, 6, 9}},
    {25,  {6, 15, 6, 9},       &KeyPgUp, {1, 10, 1, 9}},
    {25,  {1, 10, 5, 13},      &KeyPgUp, {1, 10, 5, 13}},
    {400, {11, 20, 15, 13},    &KeyPgUp, {1, 10, 1, 9}},
    {400, {200, 209, 200, 9},  &KeyPgUp, {190, 199, 190, 9}},
    // Home and End.
    {3,   {1, 3, 3, 11},       &KeyHome, {1, 3, 1, 9}},
    {400, {391, 400, 395, 13}, &KeyHome, {1, 10, 1, 9}},
    {1,   {1, 1, 1, 9},        &KeyEnd,  {1, 1, 1, 9}},
    {8,   {1, 8, 1, 9},        &KeyEnd,  {1, 8, 8, 16}},
    {10,  {1, 10, 1, 9},       &KeyEnd,  {1, 10, 10, 18}},
    {12,  {1, 10, 1, 9},       &KeyEnd,  {3, 12, 12, 18}},
    {400, {1, 10, 1, 9},       &KeyEnd,  {391, 400, 400, 18}},
};
// clang-format on

TEST_F(ListViewTest, KeyTable) {
  for (const MoveCase& c : kMoves) {
    std::vector<std::string> list = MakeList(c.count);
    ListView view = From(c.before);
    PaintFirstPage(view, list);
    std::string where =
        "count " + std::to_string(c.count) + " from " + testing::PrintToString(c.before);
    EXPECT_TRUE(MoveInList(view, *c.key, static_cast<int16_t>(c.count), kCol, list)) << where;
    EXPECT_EQ(Of(view), c.after) << where;
    ExpectScreen(view, list, where);
  }
}

TEST_F(ListViewTest, OtherKeysAreLeftToTheScreen) {
  std::vector<std::string> list = MakeList(25);
  ListView view = FirstPage(25);
  for (const std::string& key : {kNone, KeyEnter, KeyEsc, std::string("a"), KeyF2}) {
    EXPECT_FALSE(MoveInList(view, key, 25, kCol, list));
    EXPECT_EQ(Of(view), (View{1, 10, 1, 9}));
  }
}

// Long walks through every list length keep the view's shape and the screen in step with it.
TEST_F(ListViewTest, WalksKeepTheViewConsistent) {
  const std::string* walk[] = {&KeyDown, &KeyDown, &KeyPgDn, &KeyDown, &KeyEnd,  &KeyUp,
                               &KeyPgUp, &KeyUp,   &KeyPgDn, &KeyPgDn, &KeyHome, &KeyUp,
                               &KeyEnd,  &KeyDown, &KeyPgUp, &KeyPgUp, &KeyPgUp};
  for (int count : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 25, 400}) {
    std::vector<std::string> list = MakeList(count);
    ListView view = FirstPage(static_cast<int16_t>(count));
    PaintFirstPage(view, list);
    for (int step = 0; step < 12; ++step) {
      for (const std::string* key : walk) {
        MoveInList(view, *key, static_cast<int16_t>(count), kCol, list);
        std::string where =
            "count " + std::to_string(count) + " at " + testing::PrintToString(Of(view));
        ExpectConsistent(view, count, where);
        ExpectScreen(view, list, where);
      }
    }
  }
}

struct DeleteCase {
  int count;
  View before;
  View after;
  std::vector<int> firstRows;  // the entries (by original number) on the list rows, 0 blank
};

// clang-format off
const DeleteCase kDeletes[] = {
    // The last entry of a long list: the last page shows again, bar on row 18.
    {12,  {3, 12, 12, 18},  {2, 11, 11, 18}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {400, {391, 400, 400, 18}, {390, 399, 399, 18}, {390, 391, 392, 393, 394, 395, 396, 397, 398, 399}},
    // The last entry of a short list: its row is erased, the bar goes up one.
    {5,   {1, 5, 5, 13},    {1, 4, 4, 12},   {1, 2, 3, 4, 0}},
    {10,  {1, 10, 10, 18},  {1, 9, 9, 17},   {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
    {1,   {1, 1, 1, 9},     {1, 0, 0, 8},    {0}},
    // A short list closes the gap; the last row is erased.
    {5,   {1, 5, 2, 10},    {1, 4, 2, 10},   {1, 3, 4, 5, 0}},
    {10,  {1, 10, 1, 9},    {1, 9, 1, 9},    {2, 3, 4, 5, 6, 7, 8, 9, 10, 0}},
    // On the last page of a long list the page moves up one, the bar stays on its row.
    {12,  {3, 12, 5, 11},   {2, 11, 4, 11},  {2, 3, 4, 6, 7, 8, 9, 10, 11, 12}},
    {11,  {2, 11, 2, 9},    {1, 10, 1, 9},   {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {25,  {16, 25, 20, 13}, {15, 24, 19, 13}, {15, 16, 17, 18, 19, 21, 22, 23, 24, 25}},
    // Above the last page: the entries below close up, the page stays.
    {25,  {1, 10, 3, 11},   {1, 10, 3, 11},  {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
    {12,  {2, 11, 11, 18},  {2, 11, 11, 18}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},
    {400, {11, 20, 11, 9},  {11, 20, 11, 9}, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
};
// clang-format on

TEST_F(ListViewTest, DeleteCases) {
  for (const DeleteCase& c : kDeletes) {
    std::vector<std::string> list = MakeList(c.count);
    ListView view = From(c.before);
    PaintFirstPage(view, list);
    int16_t count = static_cast<int16_t>(c.count);
    std::string where =
        "count " + std::to_string(c.count) + " from " + testing::PrintToString(c.before);
    RemoveFromList(view, list, count, kCol, 70);
    EXPECT_EQ(count, c.count - 1) << where;
    EXPECT_EQ(Of(view), c.after) << where;
    for (size_t i = 0; i < c.firstRows.size(); ++i) {
      int row = kListFirstRow + static_cast<int>(i);
      std::string expected = c.firstRows[i] == 0 ? std::string(69, ' ') : Line(c.firstRows[i]);
      EXPECT_EQ(TextAt(row, kCol, 69), expected) << where << " row " << row;
      if (c.firstRows[i] != 0) {
        EXPECT_EQ(AttrAt(row, kCol), row == view.row ? kBarAttr : kEntryAttr) << where;
      }
    }
    // The list itself holds the remaining entries in their order.
    int expected = 1;
    for (int i = 1; i <= count; ++i, ++expected) {
      if (expected == c.before.selected) ++expected;
      EXPECT_EQ(list[i], Line(expected)) << where << " entry " << i;
    }
  }
}

// Deleting entry after entry from every position keeps the view consistent down to one entry.
TEST_F(ListViewTest, RepeatedDeletesKeepTheViewConsistent) {
  for (int count : {2, 3, 10, 11, 12, 25, 400}) {
    for (int start : {1, 2, count / 2, count}) {
      std::vector<std::string> list = MakeList(count);
      int16_t n = static_cast<int16_t>(count);
      ListView view = FirstPage(n);
      PaintFirstPage(view, list);
      for (int i = 1; i < start; ++i) MoveInList(view, KeyDown, n, kCol, list);
      while (n > 1) {
        RemoveFromList(view, list, n, kCol, 70);
        std::string where = "count " + std::to_string(count) + " start " + std::to_string(start) +
                            " left " + std::to_string(n);
        ExpectConsistent(view, n, where);
        ExpectScreen(view, list, where);
      }
    }
  }
}

TEST_F(ListViewTest, PrintListLinesTouchesOnlyItsRows) {
  std::vector<std::string> list = MakeList(3);
  PrintListLines(9, kCol, 2, 1, list);
  EXPECT_EQ(TextAt(9, kCol, 9), std::string(9, ' '));
  PrintListLines(12, kCol, 2, 3, list);
  EXPECT_EQ(TextAt(11, kCol, 9), std::string(9, ' '));
  EXPECT_EQ(TextAt(12, kCol, 69), Line(2));
  EXPECT_EQ(TextAt(13, kCol, 69), Line(3));
  EXPECT_EQ(TextAt(14, kCol, 9), std::string(9, ' '));
  EXPECT_FALSE(screenState.cursor.shown);
}

}  // namespace
