/*
 * Feeds raw terminal bytes to the key decoder and compares the PC keys that come out. Each TakeKey
 * call removes what it has understood from the front of the buffer and returns true, with an empty
 * key if the bytes mean nothing; false means that the buffer is empty or more bytes are needed.
 * Its third argument says that no more are coming, which settles unfinished input such as a lone
 * Esc. Most tests go through Decode, which sets that argument and drains the buffer; the tests on
 * split input call TakeKey directly.
 */
#include "screen/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"

namespace {

// Every key that the bytes give once no more bytes are coming.
std::vector<std::string> Decode(std::string bytes, bool utf8 = true) {
  std::vector<std::string> keys;
  std::string key;
  // Ends only if each true return shortens the buffer; the check after the loop proves that
  // nothing was left undecoded.
  while (TakeKey(bytes, utf8, true, key)) {
    if (!key.empty()) keys.push_back(key);
  }
  EXPECT_TRUE(bytes.empty());
  return keys;
}

// Makes a key readable in failure messages: Esc [ A becomes "<27>[A". The unsigned char keeps
// bytes above 127 from showing as negative numbers.
std::string Printable(const std::string& key) {
  std::string out;
  for (unsigned char c : key)
    out += c >= 32 && c < 127 ? std::string(1, c) : "<" + std::to_string(c) + ">";
  return out;
}

struct SequenceCase {
  const char* family;
  std::string bytes;
  std::string key;
};

// Modifiers are dropped, so "\x1b[1;5H" is plain Home, and rxvt's closing "$" or "^" counts like
// "~". UTF-8 text becomes its code page 437 byte: C3 A4 turns into 84. The zero byte needs the
// counted string constructor, because a literal would end before it.
TEST(KeyDecoder, ReadsTheKeysOfEveryTerminalFamily) {
  const SequenceCase cases[] = {
      {"xterm", "\x1b[A", KeyUp},
      {"xterm", "\x1b[B", KeyDown},
      {"xterm", "\x1bOA", KeyUp},
      {"xterm", "\x1bOB", KeyDown},
      {"xterm", "\x1b[H", KeyHome},
      {"xterm", "\x1b[F", KeyEnd},
      {"xterm", "\x1bOH", KeyHome},
      {"xterm", "\x1bOF", KeyEnd},
      {"xterm", "\x1b[5~", KeyPgUp},
      {"xterm", "\x1b[6~", KeyPgDn},
      {"xterm", "\x1bOQ", KeyF2},
      {"xterm", "\x1bOR", KeyF3},
      {"xterm", "\x1bOS", KeyF4},
      {"xterm", "\x1b[15~", KeyF5},
      {"xterm", "\x1b[1;5H", KeyHome},
      {"xterm", "\x1b[1;2Q", KeyF2},
      {"xterm", "\x1b[15;2~", KeyF5},
      {"xterm", "\x1b[6;5~", KeyPgDn},
      {"old xterm", "\x1bO2R", KeyF3},
      {"tmux/screen", "\x1b[1~", KeyHome},
      {"tmux/screen", "\x1b[4~", KeyEnd},
      {"tmux/screen", "\x1bOP", ExtendedKey(59)},
      {"rxvt", "\x1b[7~", KeyHome},
      {"rxvt", "\x1b[8~", KeyEnd},
      {"rxvt", "\x1b[12~", KeyF2},
      {"rxvt", "\x1b[13~", KeyF3},
      {"rxvt", "\x1b[14~", KeyF4},
      {"rxvt", "\x1b[5$", KeyPgUp},
      {"rxvt", "\x1b[8^", KeyEnd},
      {"linux", "\x1b[[A", ExtendedKey(59)},
      {"linux", "\x1b[[B", KeyF2},
      {"linux", "\x1b[[C", KeyF3},
      {"linux", "\x1b[[D", KeyF4},
      {"linux", "\x1b[[E", KeyF5},
      {"vt220", "\x1b[2~", ExtendedKey(82)},
      {"vt220", "\x1b[3~", ExtendedKey(83)},
      {"vt220", "\x1b[21~", ExtendedKey(68)},
      {"vt220", "\x1b[24~", ExtendedKey(134)},
      {"keypad", "\x1bOM", KeyEnter},
      {"keypad", "\x1bOq", "1"},
      {"any", "\x1b[Z", ExtendedKey(15)},
      {"any", "\x7f", "\b"},
      {"any", "\b", "\b"},
      {"any", "\r", KeyEnter},
      {"any", "\n", KeyEnter},
      {"any", "\t", "\t"},
      {"any", "\x03", "\x03"},
      {"any", " ", KeySpace},
      {"any", "a", "a"},
      {"any", std::string(1, '\0'), ExtendedKey(3)},
      {"utf-8", "\xC3\xA4", "\x84"},
      {"utf-8", "\xE2\x96\x91", "\xB0"},
  };
  for (const SequenceCase& c : cases) {
    std::vector<std::string> keys = Decode(c.bytes);
    // Exactly one key: a sequence recognised only in part would spill its tail as extra
    // characters.
    ASSERT_EQ(keys.size(), 1u) << c.family << " " << Printable(c.bytes);
    EXPECT_EQ(keys[0], c.key) << c.family << " " << Printable(c.bytes) << " gave "
                              << Printable(keys[0]);
  }
}

// Unknown sequences must vanish whole, without leaving an Esc or stray digits behind. The same
// goes for a character that code page 437 lacks, such as E2 82 AC, and for broken UTF-8.
TEST(KeyDecoder, DropsWhatMeansNoPcKey) {
  const std::string cases[] = {"\x1b[200~", "\x1b[?1;2c",   "\x1b[99~", "\x1bOz",
                               "\x1b[[Z",   "\xE2\x82\xAC", "\x80",     "\xC3"};
  for (const std::string& bytes : cases) EXPECT_TRUE(Decode(bytes).empty()) << Printable(bytes);
  // With UTF-8 off, the two bytes are not joined into a character and give no key.
  EXPECT_TRUE(Decode("\xC3\xA4", false).empty());
}

TEST(KeyDecoder, SeparatesKeysThatArriveTogether) {
  std::vector<std::string> keys = Decode("ab\x1b[Bc\x1bOH\x7f\r");
  std::vector<std::string> expected = {"a", "b", KeyDown, "c", KeyHome, "\b", KeyEnter};
  EXPECT_EQ(keys, expected);
}

// Each proper prefix must be held back, even "\x1bO", which counts as a key of its own once no
// more bytes are coming. The last part then completes one key and empties the buffer.
TEST(KeyDecoder, WaitsForTheRestOfASplitSequence) {
  const std::vector<std::vector<std::string>> splits = {{"\x1b", "[", "1", "5", "~"},
                                                        {"\x1b", "O", "S"},
                                                        {"\x1b[", "[", "E"},
                                                        {"\xE2", "\x96", "\x91"}};
  for (const std::vector<std::string>& parts : splits) {
    std::string bytes, key;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      bytes += parts[i];
      EXPECT_FALSE(TakeKey(bytes, true, false, key)) << Printable(bytes);
    }
    bytes += parts.back();
    EXPECT_TRUE(TakeKey(bytes, true, false, key));
    EXPECT_FALSE(key.empty());
    EXPECT_TRUE(bytes.empty());
  }
}

TEST(KeyDecoder, ALoneEscIsTheEscKeyOnceTheDelayHasPassed) {
  std::string bytes = "\x1b", key;
  EXPECT_FALSE(TakeKey(bytes, true, false, key));
  // Waiting must leave the Esc in the buffer, or the bytes that follow could no longer join it.
  EXPECT_EQ(bytes, "\x1b");
  EXPECT_TRUE(TakeKey(bytes, true, true, key));
  EXPECT_EQ(key, KeyEsc);
  EXPECT_TRUE(bytes.empty());
}

TEST(KeyDecoder, EscFollowedByAKeyThatIsNoLetterGivesBoth) {
  std::vector<std::string> expected = {KeyEsc, "1"};
  // Written as two literals because a hex escape takes in every hex digit after it: "\x1b1" would
  // be a single escape.
  EXPECT_EQ(Decode("\x1b"
                   "1"),
            expected);
  expected = {KeyEsc, KeyEsc};
  EXPECT_EQ(Decode("\x1b\x1b"), expected);
  // An unfinished sequence that times out gives Esc, then what was typed after it.
  expected = {KeyEsc, "["};
  EXPECT_EQ(Decode("\x1b["), expected);
}

// Both cases of a letter give the same code. "\x1bO" also starts sequences such as "\x1bOS" for
// F4, so it is read as Alt with O only when nothing follows.
TEST(KeyDecoder, AltWithALetterIsThePcAltKey) {
  const SequenceCase cases[] = {
      {"Alt-A",
       "\x1b"
       "a",
       ExtendedKey(30)},
      {"Alt-Shift-A",
       "\x1b"
       "A",
       ExtendedKey(30)},
      {"Alt-X", "\x1bx", ExtendedKey(45)},
      {"Alt-Q", "\x1bq", ExtendedKey(16)},
      {"Alt-M", "\x1bm", ExtendedKey(50)},
      {"Alt-Z", "\x1bz", ExtendedKey(44)},
      {"Alt-O", "\x1bo", ExtendedKey(24)},
      {"Alt-Shift-O", "\x1bO", ExtendedKey(24)},
  };
  for (const SequenceCase& c : cases) {
    std::vector<std::string> keys = Decode(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.family;
    EXPECT_EQ(keys[0], c.key) << c.family << " gave " << Printable(keys[0]);
  }
  // Esc, its delay, then a letter: two keys.
  std::string bytes = "\x1b", key;
  ASSERT_TRUE(TakeKey(bytes, true, true, key));
  EXPECT_EQ(key, KeyEsc);
  // The Esc has already been taken, so the letter stands alone in the buffer and must not turn
  // into Alt-A.
  bytes = "a";
  ASSERT_TRUE(TakeKey(bytes, true, true, key));
  EXPECT_EQ(key, "a");
}

// The long numbers do not fit in 32 bits, and the 5000 digits rule out a small fixed buffer. The
// loops then try 12 * 12 * 12 * 12 = 20736 strings, each with UTF-8 off and on. The keys are
// ignored here; what counts is that Decode finishes and leaves no bytes.
TEST(KeyDecoder, HoldsForAnyInput) {
  // Numbers far past any key's, then every short run of the bytes that sequences are made of.
  EXPECT_TRUE(Decode("\x1b[99999999999~").empty());
  EXPECT_TRUE(Decode("\x1b[" + std::string(5000, '9') + ";99999999999999$").empty());
  const std::string alphabet = {'\x1b', '[', 'O', '0',    '9',    ';',
                                '~',    'A', 'a', '\xC3', '\xA4', '\0'};
  for (size_t a = 0; a < alphabet.size(); ++a) {
    for (size_t b = 0; b < alphabet.size(); ++b) {
      for (size_t c = 0; c < alphabet.size(); ++c) {
        for (size_t d = 0; d < alphabet.size(); ++d) {
          std::string bytes = {alphabet[a], alphabet[b], alphabet[c], alphabet[d]};
          for (bool utf8 : {false, true}) Decode(bytes, utf8);
        }
      }
    }
  }
}

}  // namespace
