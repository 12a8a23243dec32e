// The screen toolkit on a real terminal: the test program in tmux, seen as a user sees it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

// Terminal colour numbers of the PC colours used below (blue and red trade places).
constexpr int kBlack = 0, kRed = 1, kYellowDark = 3, kBlue = 4, kLightGrey = 7, kLightRed = 9,
              kYellow = 11, kWhite = 15;

// Each test owns a fresh session through the pointer Start returns, so no screen state passes from
// one test to the next and the tmux server ends with the test.
class ScreenE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so a machine without tmux reports
    // skipped tests, not failed ones.
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  }

  // The checks are EXPECT because ASSERT needs a function that returns nothing. A failed start is
  // therefore reported here, and the test still goes on with the session.
  static std::unique_ptr<TmuxSession> Start(TmuxSession::Options options = {},
                                            std::vector<std::string> arguments = {}) {
    std::vector<std::string> command = {SCREEN_DEMO};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto session = std::make_unique<TmuxSession>(command, options);
    EXPECT_TRUE(session->WaitForText("Enter user name:")) << Dump(*session);
    // The field is ready once its cursor is shown.
    EXPECT_TRUE(session->WaitFor([&] { return session->Cursor().visible; }));
    return session;
  }

  static std::string Dump(TmuxSession& session) {
    std::string text = "\n";
    for (const std::string& line : session.Lines()) text += line + "\n";
    return text;
  }
};

// CellText counts rows and columns from 1, while cells is indexed from 0: cells[11][22] is row 12,
// column 23, where the prompt begins.
TEST_F(ScreenE2eTest, TitleScreenWindowAndFieldInSixteenColours) {
  auto session = Start();
  TerminalCells cells = session->Cells();
  ASSERT_GE(cells.size(), 25u);
  // The count is in cells, not bytes, so each frame glyph counts as one although it takes three
  // bytes in UTF-8.
  EXPECT_EQ(CellText(cells, 1, 1, 21), "╔═╡ Tarvelin 1.80  - ");
  EXPECT_EQ(CellText(cells, 1, 78, 3), "╞═╗");
  EXPECT_EQ(CellText(cells, 25, 1, 2), "╚═");
  EXPECT_EQ(CellText(cells, 25, 80, 1), "╝");
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(CellText(cells, row, 1, 1), "║") << row;
    EXPECT_EQ(CellText(cells, row, 80, 1), "║") << row;
  }
  const TerminalCell& corner = cells[0][0];
  EXPECT_EQ(corner.fg, kYellow);
  EXPECT_EQ(corner.bg, kBlue);
  EXPECT_FALSE(corner.bold);

  // The window: double frame in yellow on black, its title in white.
  EXPECT_EQ(CellText(cells, 9, 19, 14), "╔[Field Demo]═");
  // The demo asks for rows 10 to 14 and columns 20 to 61, and the frame lies one cell outside
  // them: the lower corners are on row 15 at columns 19 and 62.
  EXPECT_EQ(CellText(cells, 15, 19, 1), "╚");
  EXPECT_EQ(CellText(cells, 15, 62, 1), "╝");
  EXPECT_EQ(cells[8][19].fg, kYellow);  // the bracket keeps the frame colour
  EXPECT_EQ(cells[8][19].bg, kBlack);
  EXPECT_EQ(cells[8][20].fg, kWhite);
  EXPECT_EQ(CellText(cells, 12, 23, 16), "Enter user name:");
  EXPECT_EQ(cells[11][22].fg, kWhite);
  EXPECT_EQ(cells[11][22].bg, kBlack);
  // The field is 20 cells wide from column 40, so columns 40 to 59 are blue and column 60, index
  // 59, is the window's black again.
  for (int col = 40; col <= 59; ++col) EXPECT_EQ(cells[11][col - 1].bg, kBlue) << col;
  EXPECT_EQ(cells[11][59].bg, kBlack);

  // Blinking light red on blue.
  EXPECT_EQ(CellText(cells, 17, 25, 13), "Please log in");
  // The demo prints this with foreground 28, which is 16 for blinking plus PC colour 12. That
  // light red is number 9 on the terminal, as blue and red trade places.
  EXPECT_TRUE(cells[16][24].blink);
  EXPECT_EQ(cells[16][24].fg, kLightRed);
  EXPECT_EQ(cells[16][24].bg, kBlue);
  // The cell just left of the text must stay steady, so the blinking starts exactly at column 25.
  EXPECT_FALSE(cells[16][23].blink);
  EXPECT_EQ(CellText(cells, 23, 3, 27), "Esc delay 30 ms, 16 colours");

  TerminalCursor cursor = session->Cursor();
  EXPECT_EQ(cursor.row, 12);
  EXPECT_EQ(cursor.col, 40);
  EXPECT_TRUE(cursor.visible);
  // The program draws on the normal screen, which is why its last picture can still be read after
  // it has ended.
  EXPECT_FALSE(session->AlternateScreen());
}

// A bright colour arrives here as the colour eight lower plus bold: yellow 11 becomes 3, white 15
// becomes 7, light red 9 becomes 1.
TEST_F(ScreenE2eTest, EightColourTerminalsGetBoldForBrightColours) {
  TmuxSession::Options options;
  options.term = "screen";
  auto session = Start(options);
  TerminalCells cells = session->Cells();
  EXPECT_EQ(CellText(cells, 1, 1, 3), "╔═╡");
  EXPECT_EQ(cells[0][0].fg, kYellowDark);
  EXPECT_TRUE(cells[0][0].bold);
  EXPECT_EQ(cells[0][0].bg, kBlue);
  EXPECT_EQ(cells[11][22].fg, kLightGrey);
  EXPECT_TRUE(cells[11][22].bold);
  EXPECT_EQ(cells[16][24].fg, kRed);
  EXPECT_TRUE(cells[16][24].bold);
  EXPECT_TRUE(cells[16][24].blink);
  EXPECT_EQ(CellText(cells, 23, 3, 26), "Esc delay 30 ms, 8 colours");
}

TEST_F(ScreenE2eTest, WithoutUtf8TheFrameIsDrawnInAscii) {
  TmuxSession::Options options;
  options.locale = "C";
  auto session = Start(options);
  std::string top = session->Lines().at(0);
  // In ASCII every cell is one byte, so byte offsets serve as columns here: offset 77 is column
  // 78.
  EXPECT_EQ(top.substr(0, 20), "+-| Tarvelin 1.80  -");
  EXPECT_EQ(top.substr(77, 3), "|-+");
}

TEST_F(ScreenE2eTest, TheFieldEditsAppendsAndErases) {
  auto session = Start();
  session->SendText("abc");
  session->SendKeys({"BSpace"});
  session->SendText("d");
  // The fourth cell is compared too, so a character left behind after the new end of the text
  // would fail the test.
  ASSERT_TRUE(session->WaitFor([&] { return session->Text(12, 40, 4) == "abd "; }))
      << Dump(*session);
  // Three characters from column 40 leave the cursor on column 43. It is waited for separately
  // because text and cursor come from separate tmux calls.
  ASSERT_TRUE(session->WaitFor([&] { return session->Cursor().col == 43; }));
  EXPECT_EQ(session->Cursor().row, 12);
  EXPECT_TRUE(session->Cursor().visible);
  // Cursor keys and function keys do nothing inside the field.
  session->SendKeys({"Left", "Home", "F2", "Tab"});
  // Keys are handled in order, so once Enter has ended the field the four keys before it have been
  // read, and the text must still be abd.
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("Result [] text [abd]")) << Dump(*session);
  EXPECT_FALSE(session->Cursor().visible);
}

// The mask changes the echo alone: the screen shows one hash for each character, while the text
// comes back as typed.
TEST_F(ScreenE2eTest, AMaskedFieldEchoesHashes) {
  auto session = Start({}, {"--mask"});
  session->SendText("xy");
  ASSERT_TRUE(session->WaitFor([&] { return session->Text(12, 40, 3) == "## "; }))
      << Dump(*session);
  session->SendKeys({"Enter"});
  EXPECT_TRUE(session->WaitForText("Result [] text [xy]")) << Dump(*session);
}

TEST_F(ScreenE2eTest, ALoneEscEndsTheFieldWithNoFurtherKey) {
  auto session = Start();
  session->SendText("ab");
  // Taken before the key is sent, so the time includes starting the tmux client and polling the
  // screen as well as the escape delay. It is recorded and not compared with a limit.
  auto sent = std::chrono::steady_clock::now();
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForText("Result [esc] text [ab]")) << Dump(*session);
  RecordProperty("esc_round_trip_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - sent)
                                      .count()));
}

// The demo prints the delay its terminal object reports, so the setting is checked by that text.
// Escape must still end the field with the longer delay.
TEST_F(ScreenE2eTest, AnEscDelaySetByTheUserIsHonoured) {
  TmuxSession::Options options;
  options.environment = {"ESCDELAY=200"};
  auto session = Start(options);
  EXPECT_TRUE(session->WaitForText("Esc delay 200 ms")) << Dump(*session);
  session->SendKeys({"Escape"});
  EXPECT_TRUE(session->WaitForText("Result [esc]")) << Dump(*session);
}

// One key and what the demo must print for it. When tmuxKeys is empty the bytes are sent instead,
// which allows sequences that tmux's own key names would not produce.
struct KeyCase {
  std::vector<std::string> tmuxKeys;  // by name, or empty for raw bytes
  std::string bytes;
  // The codes of the key in decimal; a leading 0 marks an extended PC key, followed by its scan
  // code.
  std::string shown;
};

TEST_F(ScreenE2eTest, KeysOfEveryTerminalFamilyArriveAsPcKeys) {
  auto session = Start();
  // The demo echoes key codes only after its edit field has ended, so the field is closed first.
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("Result []"));
  // Several cases reach one PC key by different sequences: Home comes by name, as ESC [ H and as
  // ESC [ 7 ~, each time giving 0 71. The letter a gives 65 because the demo reads keys in upper
  // case.
  const KeyCase cases[] = {
      {{"Home"}, "", "Key 0 71"},  {{"End"}, "", "Key 0 79"},    {{"PPage"}, "", "Key 0 73"},
      {{"NPage"}, "", "Key 0 81"}, {{"Up"}, "", "Key 0 72"},     {{"Down"}, "", "Key 0 80"},
      {{"F2"}, "", "Key 0 60"},    {{"F3"}, "", "Key 0 61"},     {{"F4"}, "", "Key 0 62"},
      {{"F5"}, "", "Key 0 63"},    {{"BSpace"}, "", "Key 8"},    {{"Enter"}, "", "Key 13"},
      {{}, "\x1b[H", "Key 0 71"},  {{}, "\x1bOF", "Key 0 79"},   {{}, "\x1b[7~", "Key 0 71"},
      {{}, "\x1b[8~", "Key 0 79"}, {{}, "\x1b[12~", "Key 0 60"}, {{}, "\x1b[[E", "Key 0 63"},
      {{}, "\x1b[[C", "Key 0 61"}, {{}, "\b", "Key 8"},          {{}, "\n", "Key 13"},
      {{"a"}, "", "Key 65"},       {{"M-a"}, "", "Key 0 30"},    {{}, "\x1bX", "Key 0 45"},
  };
  for (const KeyCase& c : cases) {
    // A different key in between, so that every case changes the screen.
    session->SendText("z");
    ASSERT_TRUE(session->WaitForText("Key 90 ")) << Dump(*session);
    if (c.tmuxKeys.empty()) {
      session->SendBytes(c.bytes);
    } else {
      session->SendKeys(c.tmuxKeys);
    }
    // The blank after the number keeps a short code from matching a longer one: "Key 8 " is not
    // found in "Key 80 ".
    EXPECT_TRUE(session->WaitForText(c.shown + " ")) << c.shown << Dump(*session);
  }
}

TEST_F(ScreenE2eTest, TheDissolveEndsOnTheNormalScreenWithTheTerminalRestored) {
  auto session = Start();
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("Result []"));
  // The demo turns this into Q, which ends its key loop.
  session->SendKeys({"q"});
  std::optional<int> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << Dump(*session);
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(session->ModesAfter(), session->ModesBefore());
  EXPECT_FALSE(session->AlternateScreen());
  // Wiped, the message on row 2 in the terminal's own colours, a line in light grey on black
  // below it, the cursor shown at the start of row 4.
  TerminalCells cells = session->Cells();
  // The twelfth cell, after the eleven of the message, must be blank, so nothing of the old screen
  // is left beside it.
  EXPECT_EQ(CellText(cells, 2, 1, 12), "Demo ended. ");
  EXPECT_EQ(CellText(cells, 3, 1, 15), "In light grey. ");
  for (int row : {1, 4, 13, 25})
    EXPECT_EQ(CellText(cells, row, 1, 80), std::string(80, ' ')) << row;
  EXPECT_EQ(cells[1][0].fg, -1);
  EXPECT_EQ(cells[1][0].bg, -1);
  EXPECT_EQ(cells[2][0].fg, kLightGrey);
  EXPECT_EQ(cells[2][0].bg, kBlack);
  TerminalCursor cursor = session->Cursor();
  EXPECT_EQ(cursor.row, 4);
  EXPECT_EQ(cursor.col, 1);
  EXPECT_TRUE(cursor.visible);
}

TEST_F(ScreenE2eTest, EndSignalsRestoreTheTerminalAndLeaveTheScreen) {
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    auto session = Start();
    session->SendText("ab");
    // Column 42 means both letters have been handled, so the signal arrives while the program is
    // inside the field with its own terminal modes set.
    ASSERT_TRUE(session->WaitFor([&] { return session->Cursor().col == 42; }));
    int pid = session->ProgramPid();
    // A process id of 0 would make kill signal the test's own process group.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, signalNumber), 0);
    std::optional<int> status = session->WaitForExit();
    ASSERT_TRUE(status.has_value()) << Dump(*session);
    // SIGTERM, number 15, gives 143; SIGINT gives 130 and SIGHUP 129.
    EXPECT_EQ(*status, 128 + signalNumber);
    EXPECT_EQ(session->ModesAfter(), session->ModesBefore()) << signalNumber;
    EXPECT_TRUE(session->Cursor().visible) << signalNumber;
    EXPECT_FALSE(session->AlternateScreen());
    // Unlike the normal end, which wipes the screen, a signal leaves the picture standing.
    EXPECT_EQ(session->Text(1, 1, 3), "╔═╡") << signalNumber;
  }
}

TEST_F(ScreenE2eTest, ASmallTerminalShowsAMessageAndTheScreenComesBack) {
  auto session = Start();
  session->Resize(60, 20);
  EXPECT_TRUE(session->WaitForText("too small")) << Dump(*session);
  session->Resize(80, 25);
  ASSERT_TRUE(session->WaitForText("Tarvelin 1.80")) << Dump(*session);
  EXPECT_TRUE(session->WaitForText("Enter user name:"));
  // Typing once more shows that the field still takes input after both changes of size, not just
  // that the picture was drawn again.
  session->SendText("k");
  EXPECT_TRUE(session->WaitFor([&] { return session->Text(12, 40, 2) == "k "; })) << Dump(*session);
}

}  // namespace
