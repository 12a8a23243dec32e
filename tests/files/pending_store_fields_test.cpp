// The pending store's files with the fields that later programs add (where a session ended, the
// claims' images, the journal lines that wait), written and read back, and the entries that older
// programs wrote still read.
#include "files/pending_store.h"

#include <gtest/gtest.h>

#include <string>

#include "util/run_error.h"

namespace {

const std::string kRecord =
    "banner\r\nrule\r\nUser Name=John Q Smith III    \r\nJob Description=House\r\n"
    "Job#=123  \r\nSub#=2  \r\nFile Selected=house.dwg\r\nStarting Time=09:15:00\r\n";

TEST(PendingBookingFile, RoundTrips) {
  const PendingBooking cases[] = {
      {kRecord, false, "2026-03-04", "11:40:30", SessionEnd{"ws-07", "House.dwg", "signal 9"}},
      {kRecord, true, "2026-03-04", "12:00:00", SessionEnd{"", "", ""}},
      {kRecord, false, "2026-03-04", "11:40:30", SessionEnd{"ws 07", "\xC3\x84 plan.dxf", ""}},
      {kRecord, false, "2026-03-04", "11:40:30", std::nullopt},
  };
  for (const PendingBooking& written : cases) {
    PendingBooking read = ParsePendingBooking(FormPendingBooking(written));
    EXPECT_EQ(read.record, written.record);
    EXPECT_EQ(read.lunch, written.lunch);
    EXPECT_EQ(read.endDate, written.endDate);
    EXPECT_EQ(read.endTime, written.endTime);
    ASSERT_EQ(read.end.has_value(), written.end.has_value());
    if (!read.end) continue;
    EXPECT_EQ(read.end->host, written.end->host);
    EXPECT_EQ(read.end->hostDrawing, written.end->hostDrawing);
    EXPECT_EQ(read.end->cadEnd, written.end->cadEnd);
  }
}

// A host file name may hold line ends: they become blanks and the file keeps its lines.
TEST(PendingBookingFile, LineEndsInAHostNameStayInItsLine) {
  PendingBooking written{kRecord, false, "2026-03-04", "11:40:30",
                         SessionEnd{"ws-07", "a\r\nb.dwg", "signal 9"}};
  PendingBooking read = ParsePendingBooking(FormPendingBooking(written));
  ASSERT_TRUE(read.end);
  EXPECT_EQ(read.end->hostDrawing, "a  b.dwg");
  EXPECT_EQ(read.end->cadEnd, "signal 9");
  EXPECT_EQ(read.endTime, "11:40:30");
}

// Entries as the programs wrote them before: the record with its end, or the record alone.
TEST(PendingBookingFile, OlderEntriesStillRead) {
  PendingBooking ended = ParsePendingBooking(kRecord + "Ending=lunch 2026-03-04 12:00:00\r\n");
  EXPECT_TRUE(ended.lunch);
  EXPECT_EQ(ended.endDate, "2026-03-04");
  EXPECT_EQ(ended.endTime, "12:00:00");
  EXPECT_FALSE(ended.end);
  PendingBooking bare = ParsePendingBooking(kRecord);
  EXPECT_EQ(bare.record, kRecord);
  EXPECT_TRUE(bare.endTime.empty());
  EXPECT_FALSE(bare.end);
  EXPECT_THROW(ParsePendingBooking("banner\r\nrule\r\n"), RunError);
}

// A claim's images are the job log's bytes, whatever they hold; a found record likewise.
TEST(PendingBookingFile, ClaimImagesRoundTrip) {
  const std::string rule(78, '\xC4');
  const RecordImage images[] = {
      {320, "", "House extension   123  .2     00002:25:30" + std::string(38, ' ') + "\r\n"},
      {12345678, rule + "\r\n", std::string("\0\xFF\t=\r\n", 6) + rule},
  };
  for (const RecordImage& image : images) {
    PendingBooking written{kRecord, false, "2026-03-04", "11:40:30", SessionEnd{"ws", "", ""},
                           true,    image, 98765,        rule};
    PendingBooking read = ParsePendingBooking(FormPendingBooking(written));
    ASSERT_TRUE(read.image);
    EXPECT_EQ(read.image->offset, image.offset);
    EXPECT_EQ(read.image->before, image.before);
    EXPECT_EQ(read.image->after, image.after);
    EXPECT_EQ(read.journalOffset, 98765);
    EXPECT_EQ(read.found, rule);
    EXPECT_TRUE(read.unseen);
    EXPECT_EQ(read.record, kRecord);
  }
}

// An image without all three of its lines, or with one that is no image, is none: the claim is
// then taken for one whose run never reached the job log.
TEST(PendingBookingFile, APartImageIsNone) {
  const std::string ending = kRecord + "Ending=stop 2026-03-04 11:40:30\r\n";
  for (const std::string& lines :
       {std::string("Record At=320\r\nRecord Before=\r\n"),
        std::string("Record At=x\r\nRecord Before=\r\nRecord After=41\r\n"),
        std::string("Record At=320\r\nRecord Before=\r\nRecord After=4\r\n"),
        std::string("Record At=320\r\nRecord Before=\r\nRecord After=zz\r\n"),
        std::string("Record At=320\r\nRecord Before=\r\nRecord After=\r\n")}) {
    PendingBooking read = ParsePendingBooking(ending + lines);
    EXPECT_FALSE(read.image) << lines;
    EXPECT_EQ(read.endTime, "11:40:30");
  }
}

TEST(PendingJournalLineFile, RoundTripsWithAndWithoutItsOffset) {
  const std::string line =
      "2026-03-04T11:40:30\t2026-03-04T09:15:00\t8730\tJohn\t123\t2\tH\t"
      "house.dwg\tstop\tws-07\tHouse.dwg\t";
  for (std::optional<int64_t> offset : {std::optional<int64_t>{}, std::optional<int64_t>{0},
                                        std::optional<int64_t>{123456789012}}) {
    PendingJournalLine read = ParsePendingJournalLine(FormPendingJournalLine({line, offset}));
    EXPECT_EQ(read.line, line);
    EXPECT_EQ(read.offset, offset);
  }
}

TEST(PendingJournalLineFile, AnOffsetThatIsNoNumberIsNone) {
  for (const char* offset : {"", "-5", "12x", "99999999999999999999"}) {
    std::string bytes = std::string("Journal=a\tb\r\nOffset=") + offset + "\r\n";
    PendingJournalLine read = ParsePendingJournalLine(bytes);
    EXPECT_EQ(read.line, "a\tb");
    EXPECT_FALSE(read.offset) << offset;
  }
  EXPECT_THROW(ParsePendingJournalLine("Offset=5\r\n"), RunError);
  EXPECT_THROW(ParsePendingJournalLine(""), RunError);
}

}  // namespace
