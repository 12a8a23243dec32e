// The journal read as a stream: in pieces of any size, up to the size found at the open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "report/report_journal.h"
#include "tests/report/journal_fixture.h"

namespace {

struct Streamed {
  std::vector<std::string> users;
  std::vector<std::string> warnings;
};

// Reads at most piece bytes a call, as a file may give fewer than asked for.
Streamed Stream(const std::string& text, int64_t size, size_t piece) {
  Streamed streamed;
  JournalVisitor visitor{[&](const JournalSession& s) { streamed.users.emplace_back(s.user); },
                         [&](const std::string& warning) { streamed.warnings.push_back(warning); }};
  auto read = [&](int64_t offset, char* buffer, size_t count) {
    size_t n = std::min({count, piece, text.size() - static_cast<size_t>(offset)});
    std::memcpy(buffer, text.data() + offset, n);
    return n;
  };
  StreamJournal(read, size, "J", visitor);
  return streamed;
}

std::string Line(int i, std::string_view description = "House") {
  return JournalFixtureLine("2026-03-02T09:00", 60, "User " + std::to_string(i), "123", "2",
                            "house.dwg", description);
}

TEST(ReportStream, GivesWhatTheWholeTextGivesInPiecesOfAnySize) {
  std::string text = std::string(kJournalHeader);
  for (int i = 0; i < 3000; ++i) {
    text += i % 700 == 5 ? "damaged\tline\n" : Line(i);
    if (i % 1000 == 7) text += "\r\n";
  }
  JournalContents whole = ParseJournal(text, "J");
  for (size_t piece : {size_t{1} << 30, size_t{4096}, size_t{997}, size_t{1}}) {
    Streamed streamed = Stream(text, static_cast<int64_t>(text.size()), piece);
    ASSERT_EQ(streamed.users.size(), whole.sessions.size()) << piece;
    for (size_t i = 0; i < streamed.users.size(); ++i) {
      EXPECT_EQ(streamed.users[i], whole.sessions[i].user);
    }
    EXPECT_EQ(streamed.warnings, whole.warnings) << piece;
  }
  EXPECT_EQ(whole.warnings.size(), 5u);
}

TEST(ReportStream, StopsAtTheSizeAndLeavesALineNotYetEnded) {
  std::string first = WithHeader(Line(1) + Line(2));
  std::string text = first + Line(3);
  text.pop_back();  // a booking still writing its line
  Streamed unended = Stream(text, static_cast<int64_t>(text.size()), 100);
  EXPECT_EQ(unended.users, (std::vector<std::string>{"User 1", "User 2"}));
  EXPECT_TRUE(unended.warnings.empty());
  // Bytes appended after the open are not read.
  Streamed opened = Stream(text, static_cast<int64_t>(first.size()), 1 << 20);
  EXPECT_EQ(opened.users, (std::vector<std::string>{"User 1", "User 2"}));
  // A file that shrank since the open ends the read.
  Streamed shrunk = Stream(first, static_cast<int64_t>(first.size()) + 500, 64);
  EXPECT_EQ(shrunk.users.size(), 2u);
}

TEST(ReportStream, ReadsALineLongerThanItsBuffer) {
  std::string text = WithHeader(Line(1) + Line(2, std::string(300'000, 'x')) + Line(3));
  Streamed streamed = Stream(text, static_cast<int64_t>(text.size()), 50'000);
  EXPECT_EQ(streamed.users, (std::vector<std::string>{"User 1", "User 2", "User 3"}));
  EXPECT_TRUE(streamed.warnings.empty());
}

}  // namespace
