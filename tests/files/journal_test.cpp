/*
 * Checks the journal, a text file with a header and one tab-separated line for each entry, and the
 * host name of the drawing that goes into it. JournalLine turns an entry into a line and is tested
 * on values alone. AppendToJournal writes such a line to the file. It puts the header into a new
 * file, ends a line that was cut off, takes back a write that failed, and asks a claim whether the
 * line is already there. The last test follows DrawingHostName from the chosen file to the current
 * directory. Umask, limits, environment and current directory belong to the whole process, so
 * several tests change them only for a while or in a child.
 */
#include "files/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "files/launch_files_chosen.h"
#include "tests/logger/house_session.h"
#include "tests/support/temp_site.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

namespace {

// An entry with a fixed stop date, host, drawing and CAD end. The tests vary the stop time, the
// elapsed seconds and the session.
JournalEntry Entry(std::string_view stopTime, int32_t seconds, SessionRecord session = kHouse) {
  return {{2026, 3, 4}, std::string(stopTime), seconds,   std::move(session), "stop",
          "ws-07",      "House.dwg",           "signal 9"};
}

TEST(JournalLine, FieldsInOrder) {
  // The second field is worked out, not stored: 8730 seconds are 2:25:30, and 11:40:30 less that
  // is 09:15:00.
  EXPECT_EQ(JournalLine(Entry("11:40:30", 8730)),
            "2026-03-04T11:40:30\t2026-03-04T09:15:00\t8730\tJohn Q Smith III\t123\t2\t"
            "House extension, Main Street\thouse.dwg\tstop\tws-07\tHouse.dwg\tsignal 9\n");
}

// The host name is the host's bytes: UTF-8 stays, other bytes are read as code page 437.
TEST(JournalLine, TheDrawingsHostNameAndTheCadEndKeepTheirBytes) {
  // The first name is valid UTF-8 and stays. The lone byte 82 in the second is not, so it is read
  // as code page 437 and becomes e acute. Tabs and line ends inside a value turn into blanks, and
  // those at its end go.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"\xC3\x84rger plan.dxf", "crashed", "\xC3\x84rger plan.dxf\tcrashed\n"},
      {"Caf\x82.dwg", "", "Caf\xC3\xA9.dwg\t\n"},
      {"a\tb\nc.dwg  ", "signal\t11\r\n", "a b c.dwg\tsignal 11\n"},
      {"", "", "\t\n"},
  };
  for (const auto& [host, end, tail] : cases) {
    JournalEntry entry = Entry("11:40:30", 60);
    entry.hostDrawing = host;
    entry.cadEnd = end;
    std::string line = JournalLine(entry);
    EXPECT_TRUE(line.ends_with(std::string("ws-07\t") + tail)) << line;
    // Empty values still keep their tabs, so every line has the same number of fields and a reader
    // can count on their places.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), kJournalFields - 1);
  }
}

TEST(JournalLine, StartIsTheStopLessTheElapsedTime) {
  // The start may fall on an earlier date: 1200 seconds before 00:10:00 is 23:50:00 of the day
  // before. The other rows cross the end of February in a common and in a leap year, and the end
  // of a year.
  const std::tuple<CivilDate, const char*, int32_t, const char*> cases[] = {
      {{2026, 3, 4}, "00:10:00", 1200, "2026-03-03T23:50:00"},
      {{2026, 3, 1}, "00:00:00", 1, "2026-02-28T23:59:59"},
      {{2024, 3, 1}, "00:00:00", 1, "2024-02-29T23:59:59"},
      {{2026, 1, 1}, "01:00:00", 7200, "2025-12-31T23:00:00"},
      {{2026, 3, 4}, "09:00:00", 0, "2026-03-04T09:00:00"},
  };
  for (const auto& [date, stop, seconds, start] : cases) {
    JournalEntry entry = Entry(stop, seconds);
    entry.stopDate = date;
    std::string line = JournalLine(entry);
    // The stop takes 19 characters and a tab, so the start begins at 20 and is 19 long.
    EXPECT_EQ(line.substr(20, 19), start) << stop << " less " << seconds;
  }
}

TEST(JournalLine, ValuesLosePaddingTabsAndLineEnds) {
  SessionRecord odd = kHouse;
  odd.userName = "Ann\tLee   ";
  // Each control character becomes one blank, so the blank, CR and LF before "roof" leave three.
  // The tab and blank at the end are dropped, but the leading blank stays.
  odd.jobDescription = " Caf\x82 \r\nroof\t ";  // code page 437 e acute
  odd.subNumber = " 2 ";                        // a leading blank is part of the sub number
  // An empty value leaves two tabs side by side in the line.
  odd.fileSelected = "";
  std::string line = JournalLine(Entry("11:40:30", 60, odd));
  EXPECT_EQ(line,
            "2026-03-04T11:40:30\t2026-03-04T11:39:30\t60\tAnn Lee\t123\t 2\t Caf\xC3\xA9   roof"
            "\t\tstop\tws-07\tHouse.dwg\tsignal 9\n");
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), kJournalFields - 1);
}

class JournalFile : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    host_ = Host("f/tarvelin.jnl");
  }
  std::string host_;
  const std::string path_ = "F:\\tarvelin.jnl";
};

TEST_F(JournalFile, CreatedWithHeaderThenAppended) {
  // The umask applies to the first append only, the one that creates the file. It is put back at
  // once, since it holds for the whole process.
  mode_t old = umask(022);
  AppendToJournal(path_, "one\n");
  umask(old);
  AppendToJournal(path_, "two\n");
  // The header comes with the creation alone; the second append adds nothing but its line.
  EXPECT_EQ(ReadHostFile(host_), std::string(kJournalHeader) + "one\ntwo\n");
  struct stat st;
  ASSERT_EQ(stat(host_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// It names people: never more than the owner and the group, whatever the directory allows.
TEST_F(JournalFile, ModeIsTheDirectorysLessOthers) {
  ASSERT_EQ(chmod(Host("f").c_str(), 0777), 0);
  // With a umask of 0 nothing but the journal's own choice limits the mode. From 0777 it keeps
  // reading and writing for owner and group, 0660, and takes no execute bits.
  mode_t old = umask(0);
  AppendToJournal(path_, "one\n");
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(host_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
}

// A site may let the workstations write the journal but not read it: the append needs no read.
// Run as root, the append drops to an unprivileged user, for whom the permissions count.
TEST_F(JournalFile, WrittenWhereItMayNotBeRead) {
  constexpr uid_t kNobody = 65534;
  bool root = geteuid() == 0;
  WriteHostFile(host_, std::string(kJournalHeader) + "one\n");
  // The owner may write and nobody may read, so an append that opened the file for reading as well
  // would fail.
  ASSERT_EQ(chmod(host_.c_str(), 0200), 0);
  if (root) {
    // The unprivileged user needs to own the file for the mode 0200 to let it write, and needs to
    // pass through the directories above to reach it.
    ASSERT_EQ(chown(host_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(base_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(Host("f").c_str(), 0755), 0);
  }
  int status = InChild([&] {
    // The group goes first, because a process that has given up root may no longer change it. The
    // child does this so that the test process keeps its own user.
    if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 2;
    if (open(host_.c_str(), O_RDONLY) >= 0) return 3;  // the test would prove nothing
    AppendToJournal(path_, "two\n");
    return 0;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ReadHostFile(host_), std::string(kJournalHeader) + "one\ntwo\n");
}

TEST_F(JournalFile, FailedWriteIsCutBack) {
  std::string before = std::string(kJournalHeader) + std::string(100, 'x') + "\n";
  WriteHostFile(host_, before);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limit = old;
  // Leaves room for 10 of the 51 bytes, so that part of the line gets written before the write
  // fails. Only the soft limit is lowered, and so it can be raised again below.
  limit.rlim_cur = before.size() + 10;
  // Without this the signal for passing the limit would end the whole test program.
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  int code = 0;
  try {
    AppendToJournal(path_, std::string(50, 'y') + "\n");
  } catch (const RunError& failure) {
    code = failure.code;
  }
  // Limit and signal handler are put back before anything is checked, so that they do not affect
  // the test's own output. The error code is kept until then for that reason.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(code, kErrDiskFull);
  EXPECT_EQ(ReadHostFile(host_), before);
}

// A journal whose end was cut off: the next line still starts a line of its own.
TEST_F(JournalFile, ACutLastLineIsEndedFirst) {
  const std::string header(kJournalHeader);
  // The last row is cut inside the header. It only gets its line end; the header is neither
  // completed nor written again.
  const std::pair<std::string, std::string> cases[] = {
      {header + "one\n", header + "one\ntwo\n"},
      {header + "on", header + "on\ntwo\n"},
      {header.substr(0, 20), header.substr(0, 20) + "\ntwo\n"},
  };
  for (const auto& [before, after] : cases) {
    WriteHostFile(host_, before);
    AppendToJournal(path_, "two\n");
    EXPECT_EQ(ReadHostFile(host_), after);
  }
}

// A line that a killed run may have written: the journal itself says whether it stands at the
// offset that run noted.
TEST_F(JournalFile, AClaimedLineIsWrittenOnce) {
  const std::string header(kJournalHeader);
  const std::string before = header + "one\ntwo\n";
  // What the claim answers, present and offset, and what must come of it: the file's contents, and
  // the offset passed back, or nullopt when none is.
  struct Case {
    const char* what;
    bool present;
    std::optional<int64_t> offset;
    std::string after;
    std::optional<int64_t> noted;
  };
  // "two" starts after the header and the four bytes of "one" with its line end. Four less is
  // therefore the start of "one", a place in the file that holds another line.
  const int64_t atTwo = static_cast<int64_t>(header.size() + 4);
  const int64_t atEnd = static_cast<int64_t>(before.size());
  // The line is left out in two cases: when it stands at the noted offset, and when it is no
  // longer claimed. Otherwise it is appended, even though the same text stands earlier in the
  // file, and the old end of the file is noted as its offset.
  const Case cases[] = {
      {"written at its offset", true, atTwo, before, std::nullopt},
      {"another line at its offset", true, atTwo - 4, before + "two\n", atEnd},
      {"an offset past the end", true, atEnd + 10, before + "two\n", atEnd},
      {"no offset yet", true, std::nullopt, before + "two\n", atEnd},
      {"no longer claimed", false, std::nullopt, before, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHostFile(host_, before);
    std::optional<int64_t> noted;
    // The first function fills in the offset noted earlier and returns whether the line is still
    // claimed. The second is given the offset of a line that gets appended.
    JournalLineClaim claim{[&](std::optional<int64_t>& offset) {
                             offset = c.offset;
                             return c.present;
                           },
                           [&](int64_t offset) { noted = offset; }};
    AppendToJournal(path_, "two\n", &claim);
    EXPECT_EQ(ReadHostFile(host_), c.after);
    EXPECT_EQ(noted, c.noted);
  }
}

TEST_F(JournalFile, HeldByAnotherWriterFails) {
  setenv("TARVELIN_SHARE_RETRY_MS", "0", 1);
  AppendToJournal(path_, "one\n");
  // The holder denies others nothing, so the failure comes from the append, which does not share
  // the file with another writer. The holder has to stay open until the append has been tried.
  dos::SharedFile holder = dos::OpenShared(path_, dos::Access::Write, dos::Sharing::DenyNone);
  int code = 0;
  try {
    AppendToJournal(path_, "two\n");
  } catch (const RunError& failure) {
    code = failure.code;
  }
  // Unset before the check, so that the setting does not reach later tests in this process.
  unsetenv("TARVELIN_SHARE_RETRY_MS");
  EXPECT_EQ(code, kErrPermissionDenied);
}

}  // namespace

namespace {

class ChosenDrawing : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    MakeDir("c/temp");
    MakeDir("c/jobs");
    MakeFile("c/jobs/Ground floor.dxf", 1, 0);
    // DrawingHostName is given a bare file name and looks for it in the current directory, so the
    // fallback needs the process to stand there.
    ASSERT_EQ(chdir(Host("c/jobs").c_str()), 0);
    UseDrives("C=" + Host("c"));
  }
};

// The host name comes from the chosen file; without one that can be trusted, from the session's
// drawing as the current directory holds it.
TEST_F(ChosenDrawing, HostNameFromTheChosenFileElseFromTheDrawingsName) {
  // Only the last part of the chosen path is used as the name. Nothing here makes a file at that
  // path.
  WriteChosenFile("c:\\temp\\", {"/elsewhere/Roof plan.dxf", std::nullopt});
  struct stat st;
  ASSERT_EQ(stat(Host("c/temp/loadacad.pth").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadHostFile(Host("c/temp/loadacad.pth")), "/elsewhere/Roof plan.dxf\n");
  EXPECT_EQ(DrawingHostName("c:\\temp\\", "grou~hm4.dxf"), "Roof plan.dxf");

  ASSERT_EQ(chmod(Host("c/temp/loadacad.pth").c_str(), 0620), 0);  // others may write it
  // The chosen file is now passed over, and the DOS short name is matched to the long host name in
  // the current directory.
  EXPECT_EQ(DrawingHostName("c:\\temp\\", "grou~hm4.dxf"), "Ground floor.dxf");
  // The file has to go before the symbolic link can take its name, as symlink fails on a name that
  // exists.
  RemoveChosenFile("c:\\temp\\");
  RemoveChosenFile("c:\\temp\\");  // missing is no failure
  ASSERT_EQ(symlink("/etc/hostname", Host("c/temp/loadacad.pth").c_str()), 0);
  // A symbolic link in place of the chosen file is not used, so the name again comes from the
  // directory, where upper and lower case do not matter.
  EXPECT_EQ(DrawingHostName("c:\\temp\\", "GROU~HM4.DXF"), "Ground floor.dxf");
  // A drawing that is not found, like an empty name, gives an empty host name and no error.
  EXPECT_EQ(DrawingHostName("c:\\temp\\", "none.dwg"), "");
  EXPECT_EQ(DrawingHostName("c:\\temp\\", ""), "");
}

}  // namespace
