// The pending store's files: what a run that cannot book keeps, a later run reads back, and the
// ends that it refuses to book.
#include "files/pending_store.h"

#include <gtest/gtest.h>

#include <string>

#include "files/session_record.h"
#include "util/run_error.h"

namespace {

const std::string kRecord = FormSessionRecord(
    {"John Q Smith III    ", "House extension, Main Street     ", "123  ", "2  ", "house", ".dwg"},
    "09:15:00");

TEST(PendingBooking, ReadBackAsKept) {
  const PendingBooking cases[] = {
      {kRecord, false, "2026-03-04", "11:40:30"},
      {kRecord, true, "2026-03-04", "12:00:00"},
      {kRecord, false, "2024-02-29", "23:59:59"},
      {kRecord, false, "2026-12-31", "00:00:00"},
  };
  for (const PendingBooking& kept : cases) {
    std::string bytes = FormPendingBooking(kept);
    EXPECT_EQ(bytes, kRecord + "Ending=" + (kept.lunch ? "lunch " : "stop ") + kept.endDate + " " +
                         kept.endTime + "\r\n");
    PendingBooking read = ParsePendingBooking(bytes);
    EXPECT_EQ(read.record, kept.record);
    EXPECT_EQ(read.lunch, kept.lunch) << bytes;
    EXPECT_EQ(read.endDate, kept.endDate);
    EXPECT_EQ(read.endTime, kept.endTime);
  }
}

// A claim that a killed run left holds the record alone, or an end line that is none: its end is
// not known. One on a day that the calendar does not have is refused, saying why.
TEST(PendingBooking, EndsNotKnownAndEndsRefused) {
  for (const std::string& ending :
       {std::string(), std::string("Ending=\r\n"), std::string("Ending=stop 2026-03-04\r\n"),
        std::string("Ending=stop 2026-03-04 11:40\r\n"),
        std::string("Other=stop 2026-03-04 11:40:30\r\n")}) {
    PendingBooking read = ParsePendingBooking(kRecord + ending);
    EXPECT_EQ(read.record, kRecord) << ending;
    EXPECT_TRUE(read.endDate.empty()) << ending;
    EXPECT_TRUE(read.endTime.empty()) << ending;
  }
  for (const char* date : {"2026-02-31", "2025-02-29", "2026-13-01", "2026-00-01", "26-03-04xx"}) {
    try {
      ParsePendingBooking(kRecord + "Ending=stop " + date + " 11:40:30\r\n");
      ADD_FAILURE() << date;
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.detail, std::string("its end date ") + date + " is no date");
    }
  }
  EXPECT_THROW(ParsePendingBooking(kRecord.substr(0, kRecord.rfind("Starting"))), RunError);
}

}  // namespace
