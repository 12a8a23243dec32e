// The terminal modes kept beside the session record, written and read back.
#include "files/saved_modes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SavedModesFile, RoundTripsTheFlagsAndControlCharacters) {
  termios modes{};
  // These flags and the control characters are the parts of termios that the test compares; other
  // members are left unchecked.
  modes.c_iflag = ICRNL | IXON;
  modes.c_oflag = OPOST | ONLCR;
  modes.c_cflag = CS8 | CREAD;
  modes.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
  // As 37 is odd, each slot gets a different byte even where the cast wraps: index 7 gives 259,
  // stored as 3. A swapped slot would show below.
  for (size_t i = 0; i < NCCS; ++i) modes.c_cc[i] = static_cast<cc_t>(i * 37);
  std::optional<termios> read = ParseSavedModes(FormSavedModes(modes));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->c_iflag, modes.c_iflag);
  EXPECT_EQ(read->c_oflag, modes.c_oflag);
  EXPECT_EQ(read->c_cflag, modes.c_cflag);
  EXPECT_EQ(read->c_lflag, modes.c_lflag);
  EXPECT_EQ(std::memcmp(read->c_cc, modes.c_cc, NCCS), 0);
}

TEST(SavedModesFile, ALineThatIsNotOneIsRefused) {
  termios modes{};
  std::string whole = FormSavedModes(modes);
  // In turn: nothing, four fields alone, a line cut short, one field too many, a bad first
  // character, and four flags followed by empty fields.
  for (const std::string& text :
       {std::string(), std::string("500:5:bf:8a3b\n"), whole.substr(0, whole.size() - 3),
        whole + ":0", "x" + whole, std::string("1:2:3:4") + std::string(NCCS, ':')}) {
    EXPECT_FALSE(ParseSavedModes(text)) << text;
  }
}

}  // namespace
