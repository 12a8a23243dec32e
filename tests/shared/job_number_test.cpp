/*
 * Checks which job numbers can serve as a plain file name: one to eight permitted characters once
 * outer blanks are dropped, and not a device name.
 */
#include "shared/job_number.h"

#include <gtest/gtest.h>

TEST(JobNumber, UsableOnlyAsAPlainFileName) {
  struct Case {
    std::string_view jobNumber;
    bool usable;
  };
  // Device names are refused in either case and with trailing blanks, but COM5 and CONX pass. The
  // explicit length 3 keeps the zero byte and the x after it in the tested value.
  const Case cases[] = {
      {"123  ", true},
      {" A-1 ", true},
      {"12345678", true},
      {"!#$%&'()", true},
      {"-@^_`{}~", true},
      {"", false},
      {"     ", false},
      {"123456789", false},
      {"1.2", false},
      {"..", false},
      {"..\\x", false},
      {"a\\b", false},
      {"a/b", false},
      {"x:", false},
      {"*", false},
      {"1?", false},
      {"1 2", false},
      {"con", false},
      {"Nul  ", false},
      {"COM4", false},
      {"LPT3", false},
      {"COM5", true},
      {"CONX", true},
      {"a+b", false},
      {std::string_view("1\0x", 3), false},
      {"\xE9t\xE9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUsableJobNumber(c.jobNumber), c.usable) << "[" << c.jobNumber << "]";
  }
}
