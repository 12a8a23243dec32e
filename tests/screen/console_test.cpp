/*
 * Prints through the console onto a 25 by 80 screen model, then reads the cells, attributes and
 * cursor back from it. Positions count from 1, and reads longer than a row run on into the next.
 * The later tests follow a second layer, one mark per cell, which says that the cell is drawn in
 * the terminal's own default colours.
 */
#include "screen/console.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "tests/support/screen_fixture.h"

namespace {

using ConsoleTest = ScreenTest;

TEST_F(ConsoleTest, PrintsInTheCurrentColourAndEndsLines) {
  SetConsoleColor(14, 1);
  LocateCursor(3, 5);
  PrintText("ab");
  EXPECT_EQ(screenState.cursor.col, 7);
  PrintLine("c");
  EXPECT_EQ(TextAt(3, 5, 3), "abc");
  EXPECT_EQ(AttrAt(3, 7), 0x1E);
  EXPECT_EQ(screenState.cursor.row, 4);
  EXPECT_EQ(screenState.cursor.col, 1);
}

// Filling column 80 must not cost an extra line: the line end after 80 characters leads to row 6,
// not 7. Without a line end, the character after column 80 goes to column 1 of the next row, so
// "!" leaves the cursor in column 2.
TEST_F(ConsoleTest, AFullRowThenALineEndMovesDownOnce) {
  LocateCursor(5, 1);
  PrintLine(std::string(80, 'x'));
  EXPECT_EQ(screenState.cursor.row, 6);
  EXPECT_EQ(screenState.cursor.col, 1);
  LocateCursor(5, 79);
  PrintText("yz!");
  EXPECT_EQ(TextAt(5, 79, 3), "yz!");
  EXPECT_EQ(screenState.cursor.row, 6);
  EXPECT_EQ(screenState.cursor.col, 2);
}

TEST_F(ConsoleTest, ALineEndOnTheBottomRowScrollsTheScreenUp) {
  DirectPrint("top", 1, 1, 0x07, 0, 0);
  DirectPrint("second", 2, 1, 0x07, 0, 0);
  SetConsoleColor(15, 1);
  LocateCursor(25, 1);
  PrintLine("last");
  EXPECT_EQ(TextAt(1, 1, 6), "second");
  EXPECT_EQ(TextAt(24, 1, 4), "last");
  EXPECT_EQ(TextAt(25, 1, 80), std::string(80, ' '));
  // The row that scrolls in takes the current colour, 15 on 1, not the 0x07 of the rows above.
  EXPECT_EQ(AttrAt(25, 40), 0x1F);
  EXPECT_EQ(screenState.cursor.row, 25);
  EXPECT_EQ(screenState.cursor.col, 1);
}

TEST_F(ConsoleTest, ClearBlanksEveryCellInTheCurrentColour) {
  DirectPrint("junk", 10, 10, 0x4E, 0, 0);
  LocateCursor(9, 9);
  SetConsoleColor(15, 1);
  ClearConsole();
  EXPECT_EQ(TextAt(1, 1, 2000), std::string(2000, ' '));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(AttrAt(row, 80), 0x1F);
  EXPECT_EQ(screenState.cursor.row, 1);
  EXPECT_EQ(screenState.cursor.col, 1);
}

TEST_F(ConsoleTest, CharacterSevenSoundsTheBellInsteadOfPrinting) {
  LocateCursor(2, 1);
  PrintLine("\aLine");
  EXPECT_EQ(terminal.bells, 1);
  // The bell takes up no cell: "Line" starts in column 1 and the fifth cell is still blank.
  EXPECT_EQ(TextAt(2, 1, 5), "Line ");
}

TEST_F(ConsoleTest, ReadsTheCharacterAndAttributeOfACell) {
  DirectPrint("\xC9", 1, 1, 0x1E, 0, 0);
  // The character must come back as 201; a signed char would give -55 here.
  EXPECT_EQ(CellChar(1, 1), 0xC9);
  EXPECT_EQ(CellAttr(1, 1), 0x1E);
  EXPECT_EQ(CellChar(25, 80), ' ');
  EXPECT_EQ(CellAttr(25, 80), 0x07);
}

}  // namespace

namespace {

// Turns a position counted from 1 into a row by row index: row 25, column 80 is 24 * 80 + 79 =
// 1999.
bool Marked(int row, int col) {
  return screenState.defaultColours[(row - 1) * kScreenColumns + (col - 1)];
}

TEST_F(ConsoleTest, WhileOnTheConsoleMarksWhatItWritesForTheTerminalsDefaultColours) {
  // Off at the start: a light grey on black screen is drawn light grey on black.
  ClearConsole();
  PrintText("plain");
  EXPECT_FALSE(Marked(1, 1));
  EXPECT_FALSE(Marked(25, 80));

  UseTerminalDefaultColours(true);
  SetConsoleColor(7, 0);
  ClearConsole();
  for (int row : {1, 13, 25}) EXPECT_TRUE(Marked(row, 1) && Marked(row, 80)) << row;
  PrintLine("ended");
  EXPECT_TRUE(Marked(1, 1));
  EXPECT_EQ(AttrAt(1, 1), 0x07);  // the PC bytes stay as they are
  // Cells written any other way are drawn in their attribute's colours.
  DirectPrint("job", 5, 10, 0x07, 0, 0);
  EXPECT_FALSE(Marked(5, 10));
  EXPECT_TRUE(Marked(5, 9));
  PrintAt("entry", 6, 1, 7, 0);  // through the console: marked too
  EXPECT_TRUE(Marked(6, 1));

  // Scrolling moves the marks with the rows.
  LocateCursor(25, 1);
  // The unmarked "job" cells move from row 5 to row 4, and the blank row that comes in at the
  // bottom is marked.
  PrintLine("bottom");
  EXPECT_FALSE(Marked(4, 10));
  EXPECT_TRUE(Marked(25, 1));

  // Switching off changes no existing mark; a cell loses its mark only when it is written again.
  UseTerminalDefaultColours(false);
  LocateCursor(10, 1);
  PrintText("x");
  EXPECT_FALSE(Marked(10, 1));
  EXPECT_TRUE(Marked(10, 2));

  FlushScreen();
  ASSERT_FALSE(terminal.frames.empty());
  EXPECT_EQ(terminal.frames.back().defaultColours, screenState.defaultColours);
  // Attaching a terminal resets the marks, even one that was attached before.
  AttachTerminal(&terminal);
  EXPECT_FALSE(Marked(10, 2));
}

TEST_F(ConsoleTest, TheWipeMarksEveryCellWhileOn) {
  UseTerminalDefaultColours(true);
  WipeScreen(0x07);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) ASSERT_TRUE(Marked(row, col)) << row << "," << col;
  }
  UseTerminalDefaultColours(false);
  WipeScreen(0x07);
  EXPECT_FALSE(Marked(1, 1));
}

}  // namespace
