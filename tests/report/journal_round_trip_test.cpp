// The journal as the logger writes it, read back as the reports read it: each booking one
// session, on the day it started, with its values as they were booked.
#include <gtest/gtest.h>

#include <string>

#include "files/journal.h"
#include "report/report_journal.h"
#include "tests/logger/house_session.h"

namespace {

TEST(JournalRoundTrip, BookingsReadBackAsSessions) {
  struct Case {
    CivilDate stopDate;
    const char* stopTime;
    int32_t seconds;
    const char* startDay;
    const char* user;  // as read: no padding, UTF-8
    const char* hostDrawing;
    const char* drawing;  // the host name where the line has one
  };
  const Case cases[] = {
      {{2026, 3, 4}, "11:40:30", 8730, "2026-03-04", "John Q Smith III", "House.dwg", "House.dwg"},
      {{2026, 1, 1}, "00:10:00", 1200, "2025-12-31", "John Q Smith III", "", "house.dwg"},
      {{2024, 3, 1}, "00:00:00", 1, "2024-02-29", "John Q Smith III", "", "house.dwg"},
      {{2026, 12, 31}, "23:59:59", 86399, "2026-12-31", "John Q Smith III", "", "house.dwg"},
  };
  std::string journal(kJournalHeader);
  for (const Case& c : cases) {
    journal += JournalLine(
        {c.stopDate, c.stopTime, c.seconds, kHouse, "stop", "ws-07", c.hostDrawing, ""});
  }
  SessionRecord odd = kHouse;
  odd.userName = "J\x94rg\tM\x81ller   ";
  odd.jobDescription = " Caf\x82 \r\nroof ";
  odd.subNumber = " 2 ";
  journal += JournalLine({{2026, 3, 4}, "12:00:00", 60, odd, "lunch", "ws-07", "", ""});

  JournalContents read = ParseJournal(journal, "J");
  EXPECT_TRUE(read.warnings.empty()) << read.warnings[0];
  ASSERT_EQ(read.sessions.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const JournalSession& s = read.sessions[i];
    EXPECT_EQ(DayText(s.startDay), c.startDay) << i;
    EXPECT_EQ(s.seconds, c.seconds) << i;
    EXPECT_EQ(s.user, c.user) << i;
    EXPECT_EQ(s.job, "123") << i;
    EXPECT_EQ(s.sub, "2") << i;
    EXPECT_EQ(s.description, "House extension, Main Street") << i;
    EXPECT_EQ(s.drawing, c.drawing) << i;
  }
  const JournalSession& s = read.sessions.back();
  EXPECT_EQ(s.user, "J\xC3\xB6rg M\xC3\xBCller");
  EXPECT_EQ(s.sub, " 2");
  EXPECT_EQ(s.description, " Caf\xC3\xA9   roof");
}

}  // namespace
