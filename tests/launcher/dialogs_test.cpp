// The shared dialog pieces on a headless screen.
#include "launcher/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "screen/keys.h"
#include "tests/support/screen_fixture.h"

namespace {

using DialogsTest = ScreenTest;

// The field is five columns wide, 24 to 28, so column 29 keeps its old attribute. The typed "c"
// lands after the text passed in, which shows that editing starts at its end.
TEST_F(DialogsTest, InputFieldPaintsItsBlanksAndEdits) {
  std::string text = "ab";
  terminal.PushText("c\r");
  EXPECT_TRUE(InputField(20, 24, 5, text));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(TextAt(20, 24, 6), "abc   ");
  EXPECT_EQ(AttrAt(20, 24), 0x1F);  // white on blue
  EXPECT_EQ(AttrAt(20, 28), 0x1F);
  EXPECT_EQ(AttrAt(20, 29), 0x07);  // nothing beyond the width
  EXPECT_EQ(screenState.fg, kWhite);
  EXPECT_EQ(screenState.bg, kBlack);
}

// The last argument masks the display: the screen shows one "#" for each character while text
// receives the real ones.
TEST_F(DialogsTest, InputFieldReportsEscWithTheTextSoFar) {
  std::string text;
  terminal.PushText("xy");
  terminal.keys.push_back(KeyEsc);
  EXPECT_FALSE(InputField(20, 30, 20, text, true));
  EXPECT_EQ(text, "xy");
  EXPECT_EQ(TextAt(20, 30, 3), "## ");
}

// In the two-key strings the first key must be passed over and the second must answer; the empty
// key queue proves that both were read.
TEST_F(DialogsTest, ConfirmDeleteIgnoresEveryKeyButYAndN) {
  for (auto [keys, answer] :
       {std::pair{"qy", true}, {"\x1bn", false}, {"Y", true}, {"zN", false}}) {
    terminal.PushText(keys);
    EXPECT_EQ(ConfirmDelete(5, 70), answer) << keys;
    EXPECT_TRUE(terminal.keys.empty()) << keys;
    EXPECT_EQ(TextAt(20, 5, 50), std::string(27, ' ') + "Are you sure (Y/N) ?" + "   ");
    EXPECT_EQ(AttrAt(20, 32), 0x0E);  // yellow
    EXPECT_EQ(AttrAt(20, 46), 0x0F);  // Y in white
    EXPECT_EQ(AttrAt(20, 47), 0x0E);
  }
}

// The attribute of each character from (row, col) on: W white, Y yellow, C light cyan (on black).
std::string Colours(int row, int col, int len) {
  std::string colours;
  for (int i = 0; i < len; ++i) {
    // Each cell is two bytes, the character and then its attribute, hence the step of 2 and the
    // offset of 1.
    int attr = screenState.video[CellOffset(row, col) + i * 2 + 1];
    colours += attr == 0x0F ? 'W' : attr == 0x0E ? 'Y' : attr == 0x0B ? 'C' : '?';
  }
  return colours;
}

// The pieces alternate between white and yellow, beginning with white, so an empty first piece
// makes a line start in yellow.
TEST_F(DialogsTest, KeyLinesShowTheKeysInWhiteAndTheRestInYellow) {
  PrintKeyLine(20, 10, {"A", "dd new  ", "ENTER", " to select"});
  EXPECT_EQ(TextAt(20, 10, 24), "Add new  ENTER to select");
  EXPECT_EQ(Colours(20, 10, 24), "WYYYYYYYYWWWWWYYYYYYYYYY");
  PrintKeyLine(21, 13, {"", "Keys: ", "F2", " None"});
  EXPECT_EQ(TextAt(21, 13, 13), "Keys: F2 None");
  EXPECT_EQ(Colours(21, 13, 13), "YYYYYYWWYYYYY");
  EXPECT_FALSE(screenState.cursor.shown);
}

// The label takes 10 columns, each number 3 and " of " 4, which makes 20. The blanks that pad a
// number carry its colour too.
TEST_F(DialogsTest, EntryStatusRightAlignsItsNumbersInLightCyan) {
  for (auto [entry, count, text] : {std::tuple{1, 1, "Job entry   1 of   1"},
                                    {16, 25, "Job entry  16 of  25"},
                                    {400, 400, "Job entry 400 of 400"}}) {
    PrintEntryStatus(7, 31, "Job entry ", static_cast<int16_t>(entry), static_cast<int16_t>(count));
    EXPECT_EQ(TextAt(7, 31, 20), text);
    EXPECT_EQ(Colours(7, 31, 20), "YYYYYYYYYYCCCYYYYCCC") << text;
  }
  EXPECT_EQ(screenState.fg, kLightGrey);
  EXPECT_EQ(screenState.bg, kBlack);
  EXPECT_FALSE(screenState.cursor.shown);
}

// The frame lies one cell outside the area: rows 5 to 21 and columns 4 to 77, 74 columns in all.
// Closing must blank the frame as well, in the colours passed in.
TEST_F(DialogsTest, WindowOpensFramedAndClosesBlank) {
  WindowRect area{6, 5, 20, 76};
  OpenWindow(area);
  EXPECT_EQ(TextAt(5, 4, 2), "\xC9\xCD");
  EXPECT_EQ(TextAt(21, 77, 1), "\xBC");
  EXPECT_EQ(AttrAt(10, 10), 0x0E);
  CloseWindow(area, kYellow, kBlue);
  EXPECT_EQ(TextAt(5, 4, 74), std::string(74, ' '));
  EXPECT_EQ(AttrAt(5, 4), 0x1E);
  EXPECT_EQ(AttrAt(21, 77), 0x1E);
  EXPECT_EQ(AttrAt(12, 40), 0x1E);
}

// 0x9C is the blink bit 0x80, blue background 0x10 and light red 0x0C.
TEST_F(DialogsTest, RowMessageBlinksLightRedOnBlue) {
  ShowRowMessage("Job list changed at another workstation");
  EXPECT_EQ(TextAt(23, 20, 39), "Job list changed at another workstation");
  EXPECT_EQ(AttrAt(23, 20), 0x9C);
}

}  // namespace
