// The shared dialog pieces on a headless screen.
#include "launcher/dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/keys.h"
#include "tests/support/screen_fixture.h"

namespace {

using DialogsTest = ScreenTest;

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

TEST_F(DialogsTest, InputFieldReportsEscWithTheTextSoFar) {
  std::string text;
  terminal.PushText("xy");
  terminal.keys.push_back(KeyEsc);
  EXPECT_FALSE(InputField(20, 30, 20, text, true));
  EXPECT_EQ(text, "xy");
  EXPECT_EQ(TextAt(20, 30, 3), "## ");
}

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

TEST_F(DialogsTest, RowMessageBlinksLightRedOnBlue) {
  ShowRowMessage("Job list changed at another workstation");
  EXPECT_EQ(TextAt(23, 20, 39), "Job list changed at another workstation");
  EXPECT_EQ(AttrAt(23, 20), 0x9C);
}

}  // namespace
