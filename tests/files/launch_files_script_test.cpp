/*
 * Checks how ParseMenuAnswer splits one script line into a kind, a drawing and an optional
 * prototype, with or without its line end.
 */
#include "files/launch_files_script.h"

#include <gtest/gtest.h>

namespace {

using Kind = MenuAnswer::Kind;

TEST(ParseMenuAnswer, TheLaunchersAnswers) {
  struct Case {
    const char* line;
    Kind kind;
    const char* drawing;
    bool hasPrototype;
    const char* prototype;
  };
  // "1 flat" and "1 flat=" both give an empty prototype; hasPrototype alone tells them apart. A
  // second word or an empty drawing name makes the answer Other.
  const Case cases[] = {
      {"2 house\r\n", Kind::Open, "house", false, ""},
      {"1 flat", Kind::New, "flat", false, ""},
      {"1 flat=", Kind::New, "flat", true, ""},
      {"1 d:\\proj\\flat=c:\\jobs\\proto", Kind::New, "d:\\proj\\flat", true, "c:\\jobs\\proto"},
      {"ZOOM E", Kind::Other, "", false, ""},
      {"3 house", Kind::Other, "", false, ""},
      {"2 two words", Kind::Other, "", false, ""},
      {"1 =proto", Kind::Other, "", false, ""},
  };
  for (const Case& c : cases) {
    MenuAnswer answer = ParseMenuAnswer(c.line);
    EXPECT_EQ(answer.kind, c.kind) << c.line;
    EXPECT_EQ(answer.drawing, c.drawing) << c.line;
    EXPECT_EQ(answer.hasPrototype, c.hasPrototype) << c.line;
    EXPECT_EQ(answer.prototype, c.prototype) << c.line;
  }
}

}  // namespace
