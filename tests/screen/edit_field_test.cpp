/*
 * Runs the line editor on scripted keys and compares the text, the result, the cells and the
 * cursor it leaves. A table supplies the cases for one parameterized test, which prepares the
 * field as a caller would before it hands over to the editor. Two further tests cover the key
 * polling underneath: when a read returns empty, when it waits, and when it sends the screen. Time
 * there is the fixture's fake clock, so waiting can be measured exactly.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/edit_field.h"
#include "screen/keys.h"
#include "tests/support/screen_fixture.h"

namespace {

struct FieldCase {
  const char* name;
  std::string initial;
  // Both the limit on the text and the width of the field; the initial text must not be longer, or
  // the padding count in the test wraps round to a huge size.
  int16_t maxlen;
  int16_t mask;
  std::vector<std::string> keys;
  std::string text;
  // Empty when Enter ended the edit, "esc" when Esc did.
  std::string result;
  std::string shown;  // the field's cells afterwards, maxlen of them
};

// Lets a failing case be reported by its name instead of a dump of its bytes.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kBackspace = "\b";
const std::string kTab = "\t";

class EditFieldTest : public ScreenTest, public ::testing::WithParamInterface<FieldCase> {};

// The caller's pattern: field colour, initial text and blanks up to the width, then the editor.
TEST_P(EditFieldTest, EditsByScriptedKeys) {
  const FieldCase& c = GetParam();
  SetConsoleColor(15, 1);
  LocateCursor(11, 40);
  // Hidden on purpose, so that the checks below prove the editor itself shows the cursor.
  SetCursorShown(false);
  PrintText(c.initial + std::string(c.maxlen - c.initial.size(), ' '));
  terminal.keys.assign(c.keys.begin(), c.keys.end());
  std::string text = c.initial;
  // A value the editor does not return, so an empty result must have been written by it.
  std::string result = "unset";

  EditField(11, 40, c.maxlen, text, c.mask, result);

  EXPECT_EQ(text, c.text);
  EXPECT_EQ(result, c.result);
  // Keys left over would mean that the editor stopped before the Enter or Esc that ends the
  // script.
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(TextAt(11, 40, c.maxlen), c.shown);
  for (int col = 40; col < 40 + c.maxlen; ++col) EXPECT_EQ(AttrAt(11, col), 0x1F) << col;
  // The cursor stands visible just after the text, and was there from the first key on.
  EXPECT_EQ(screenState.cursor.row, 11);
  // A full field puts the cursor one column past its end: "abe" in a field of 3 leaves it at 43.
  EXPECT_EQ(screenState.cursor.col, 40 + static_cast<int>(text.size()));
  EXPECT_TRUE(screenState.cursor.shown);
  ASSERT_FALSE(terminal.frames.empty());
  // The first frame dates from before any typing: with "ab" preset the cursor is already at 42.
  EXPECT_EQ(terminal.frames.front().cursor.col, 40 + static_cast<int>(c.initial.size()));
  EXPECT_TRUE(terminal.frames.front().cursor.shown);
}

// In the full field "d" is refused, Backspace then removes "c", and "e" takes its place: "abe".
// Only "\b" erases; "\x7F" is entered as text. The case names become part of the test names, so
// they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditFieldTest,
    ::testing::Values(
        FieldCase{"EnterOnAnEmptyField", "", 20, 0, {KeyEnter}, "", "", std::string(20, ' ')},
        FieldCase{
            "BackspaceOnAnEmptyField", "", 5, 0, {kBackspace, "a", KeyEnter}, "a", "", "a    "},
        FieldCase{"FullFieldIgnoresKeysUntilBackspace",
                  "",
                  3,
                  0,
                  {"a", "b", "c", "d", kBackspace, "e", KeyEnter},
                  "abe",
                  "",
                  "abe"},
        FieldCase{"MaskEchoesHashes",
                  "",
                  20,
                  1,
                  {"x", "Y", KeyEnter},
                  "xY",
                  "",
                  "##" + std::string(18, ' ')},
        FieldCase{"EscKeepsWhatWasTyped",
                  "",
                  20,
                  0,
                  {"a", "b", KeyEsc},
                  "ab",
                  "esc",
                  "ab" + std::string(18, ' ')},
        FieldCase{"InitialTextIsErasedAndNoFurther",
                  "ab",
                  5,
                  0,
                  {"c", kBackspace, kBackspace, kBackspace, kBackspace, KeyEnter},
                  "",
                  "",
                  "     "},
        FieldCase{"InitialTextIsExtended", "ab", 5, 0, {"c", KeyEnter}, "abc", "", "abc  "},
        FieldCase{
            "ExtendedAndControlKeysDoNothing",
            "",
            10,
            0,
            {KeyUp, KeyDown, KeyHome, KeyF2, KeyF5, kTab, "\x01", "\xE9", "\x7F", "z", KeyEnter},
            "\x7Fz",
            "",
            "\x7Fz        "},
        FieldCase{"LowerCaseIsKept", "", 10, 0, {"j", "o", "B", KeyEnter}, "joB", "", "joB       "},
        FieldCase{
            "SpaceIsACharacter", "", 4, 0, {"a", KeySpace, "b", KeyEnter}, "a b", "", "a b "}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

// One empty read is free, but a second in a row waits for a key. With none scripted, the wait ends
// in an exception once the fake clock has passed the idle limit of one second.
TEST_F(ScreenTest, AnEmptyPollReturnsAtOnceAndTheNextOneWaitsForAKey) {
  terminal.maxIdle = std::chrono::seconds(1);
  EXPECT_EQ(ReadKey(), "");
  EXPECT_EQ(FakeSeconds(), 0.0);
  EXPECT_THROW(ReadKey(), std::runtime_error);
  EXPECT_GT(FakeSeconds(), 1.0);
  // After a key, the next poll is again one that returns at once.
  terminal.keys.push_back("k");
  double before = FakeSeconds();
  EXPECT_EQ(ReadKey(), "k");
  EXPECT_EQ(ReadKey(), "");
  EXPECT_EQ(FakeSeconds(), before);
}

TEST_F(ScreenTest, ReadKeyShowsTheScreenBeforeWaiting) {
  PrintText("hello");
  terminal.keys.push_back("k");
  ReadKey();
  ASSERT_EQ(terminal.frames.size(), 1u);
  // Cells are pairs of character and attribute, so byte 8 is the character of the fifth cell, the
  // "o" of "hello".
  EXPECT_EQ(terminal.frames[0].cells[8], 'o');
  ReadKey();
  EXPECT_EQ(terminal.frames.size(), 1u);
}

}  // namespace
