// The bytes of frames on known terminal descriptions: only what changed, in few bytes, and
// erases only where the terminal leaves the right colour.
#include "screen/frame_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace {

class FrameWriterTest : public ::testing::Test {
 protected:
  void Open(const char* term) {
    int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    output_ = TerminfoOutput::Load(term, fd);
    close(fd);
    ASSERT_NE(output_, nullptr) << term;
    output_->SetLineFeedKeepsColumn(true);
    looks_ = MakeCellLooks(false, output_->colours());
    for (int i = 0; i < kScreenCells; ++i) Put(i / 80, i % 80, ' ', 0x07);
    Frame();
  }
  void Put(int row, int col, char c, uint8_t attribute) {
    cells_[(row * 80 + col) * 2] = static_cast<uint8_t>(c);
    cells_[(row * 80 + col) * 2 + 1] = attribute;
  }
  void Text(int row, int col, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i)
      Put(row, col + static_cast<int>(i), text[i], attribute);
  }
  std::string Frame() {
    std::string out;
    ComposeFrame(out, *output_, looks_, cells_, defaults_, {1, 1, false}, shown_);
    return out;
  }

  std::unique_ptr<TerminfoOutput> output_;
  CellLooks looks_;
  std::array<uint8_t, kScreenBytes> cells_{};
  DefaultColourMarks defaults_{};
  ShownScreen shown_;
};

TEST_F(FrameWriterTest, SendsOnlyChangedSpansWithOneSgrPerPenChange) {
  Open("xterm-256color");
  Text(9, 5, "first line", 0x07);
  Text(10, 5, "second line", 0x07);
  Frame();
  EXPECT_EQ(Frame(), "");
  // One cell in the pen in force: a short move and the character, no colour.
  Put(10, 12, 'X', 0x07);
  std::string one = Frame();
  EXPECT_EQ(one.back(), 'X');
  EXPECT_LE(one.size(), 5u) << one;
  EXPECT_EQ(one.find('m'), std::string::npos) << one;
  // A bar: foreground and background in one sequence, the cells after it carried on.
  Text(9, 5, "first line", 0x71);
  std::string bar = Frame();
  EXPECT_EQ(bar.substr(std::min(bar.size(), bar.find("\x1b[34"))), "\x1b[34;47mfirst line") << bar;
  EXPECT_LE(bar.size(), 26u) << bar;
  Text(10, 5, "second", 0x71);
  EXPECT_EQ(Frame(), "\n\x1b[6Gsecond");
}

// Where the cursor cannot be hidden it waits at the bottom right, not after the last text.
TEST_F(FrameWriterTest, ACursorThatCannotBeHiddenIsParkedAtTheBottomRight) {
  for (const char* term : {"vt100", "xterm-256color"}) {
    SCOPED_TRACE(term);
    shown_ = ShownScreen{};
    Open(term);
    Text(9, 5, "status line", 0x70);
    Frame();
    bool parked = output_->HideCursor().empty();
    EXPECT_EQ(parked, std::string(term) == "vt100");
    EXPECT_TRUE(shown_.cursorKnown);
    EXPECT_EQ(shown_.row, parked ? 24 : 9);
    EXPECT_EQ(shown_.col, parked ? 79 : 16);
    EXPECT_EQ(Frame(), "");
  }
}

TEST_F(FrameWriterTest, ErasesOnlyWhereTheColourComesOutRight) {
  struct Case {
    const char* term;
    bool erases;
  };
  for (const Case& c : {Case{"xterm-256color", true}, Case{"tmux-256color", false}}) {
    SCOPED_TRACE(c.term);
    Open(c.term);
    Text(3, 0, std::string(80, 'x'), 0x1F);
    Frame();
    Text(3, 20, std::string(60, ' '), 0x1F);
    std::string bytes = Frame();
    EXPECT_EQ(bytes.find("\x1b[K") != std::string::npos, c.erases) << bytes;
    EXPECT_EQ(bytes.find(std::string(60, ' ')) == std::string::npos, c.erases) << bytes;
  }
}

TEST_F(FrameWriterTest, RowsMovedByALineAreScrolledNotRewritten) {
  Open("xterm-256color");
  for (int row = 8; row < 18; ++row) Text(row, 5, "job line " + std::to_string(row * 7), 0x07);
  Frame();
  for (int row = 8; row < 18; ++row) {
    Text(row, 5, "job line " + std::to_string((row + 1) * 7), 0x07);
  }
  std::string bytes = Frame();
  // The region of the moved rows, the line feed at its foot, and the whole screen again.
  EXPECT_EQ(bytes.substr(0, 22), "\x1b[9;18r\x1b[18;1H\n\x1b[1;25r") << bytes;
  EXPECT_EQ(bytes.find("job line 70"), std::string::npos);
  EXPECT_NE(bytes.find("126"), std::string::npos);
  EXPECT_EQ(Frame(), "");
}

}  // namespace
