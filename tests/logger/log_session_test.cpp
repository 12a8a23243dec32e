/*
 * Compares the lines of a booking's summary with hand-written text, first for values already
 * padded to their field widths, then for shorter ones.
 */
#include "logger/log_session.h"

#include <gtest/gtest.h>

#include "shared/banner.h"

namespace {

TEST(LogSession, SummaryLines) {
  Booking booking{"123.LOG",
                  "11:40:30",
                  {"John Q Smith III    ", "House", "123  ", "2  ", "house.dwg", "09:15:00"},
                  "02:25:30"};
  std::string rule(78, '\xC4');
  std::vector<std::string> expected = {
      "",   "123.LOG updated at 11:40:30 as follows:      Thank you for using Tarvelin",
      rule, "User Name             Job#  Sub#  Time                                        ",
      rule, "John Q Smith III      123  .2     02:25:30",
      rule, std::string(ProductBanner),
      "",
  };
  EXPECT_EQ(SummaryLines(booking), expected);
  // Index 3 is the heading; its trailing blanks count, bringing it to the width of the rules.
  EXPECT_EQ(expected[3].size(), 78u);

  // Fields are shown at their widths, whatever the record held.
  booking.session = {"Al", "House", "12", "2", "house.dwg", "09:15:00"};
  // The elapsed value is free text: here a message stands where the time would.
  booking.elapsed = "Less than 10 minute(s) - time not logged.";
  EXPECT_EQ(SummaryLines(booking)[5],
            "Al                    12   .2     Less than 10 minute(s) - time not logged.");
}

}  // namespace
