// The pending store as processes: a stop or lunch that cannot book keeps the session, the next
// run books it with the time it ended, and a run killed at any instant of keeping or booking
// leaves nothing lost and nothing booked twice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/pending_store.h"
#include "files/pending_store_booking.h"
#include "tests/logger/korvash_site.h"
#include "tests/logger/log_records.h"

namespace fs = std::filesystem;

namespace {

const std::string kKept = std::string(kKeptLine) + "\n";

std::string Line(const std::string& time, const std::string& sub = "2  ") {
  return Record("House extension, Main Street       123  ." + sub + "   " + time);
}

// A directory where the job log should be: no run can write it, root's neither.
void BlockLog(const KorvashSite& site) {
  fs::create_directory(site.JobLog());
}
void UnblockLog(const KorvashSite& site) {
  fs::remove(site.JobLog());
}

std::vector<std::string> StoreFiles(const KorvashSite& site) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(site.Host("c/temp"))) {
    std::string name = entry.path().filename().string();
    if (name != "TARVELIN.TMP") names.push_back(name);
  }
  return names;
}

// The seconds that the job log holds for sub number 2 (0 without a log).
int LoggedSeconds(const KorvashSite& site) {
  if (!fs::is_regular_file(site.JobLog())) return 0;
  std::string log = ReadHostFile(site.JobLog());
  for (size_t at = 320; at + 80 <= log.size(); at += 80) {
    if (log.compare(at + 41, 3, "2  ") != 0) continue;
    std::string time = log.substr(at + 47, 11);
    return std::stoi(time.substr(0, 5)) * 3600 + std::stoi(time.substr(6, 2)) * 60 +
           std::stoi(time.substr(9, 2));
  }
  return 0;
}

TEST(PendingBookings, AnUnwritableLogThenANewSessionBooksBothWithTheirTrueTimes) {
  KorvashSite site;
  site.Config("temp=c:\\temp\r\nlog=f:\\logs\r\njournal=on\r\n");
  site.Session("09:15:00");
  BlockLog(site);
  RunResult failed = site.Run({"/stop"});  // 2026-03-04 11:40:30
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.output, "Could not Log-out\nf:\\logs\\123.LOG (" + site.JobLog() +
                               "): it is a directory\n" + kKept);
  EXPECT_FALSE(HostFileExists(site.SessionFile()));  // no later stop can book that start again
  RunResult listed = site.Run({"/pending"});
  EXPECT_NE(
      listed.output.find("pending      123  .2    09:15:00 to 11:40:30 on 2026-03-04  (stop)"),
      std::string::npos)
      << listed.output;

  // The next day, a new session: the kept one is booked first, to the time it ended.
  UnblockLog(site);
  site.Session("13:00:00", "3  ");
  RunResult next = site.Run({"/stop"}, "2026-03-05 14:00:00");
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_NE(next.output.find("Booked what was pending: 123  .2   09:15:00 to 11:40:30  02:25:30"),
            std::string::npos)
      << next.output;
  EXPECT_EQ(ReadHostFile(site.JobLog()),
            kHeader + Line("00002:25:30") + Line("00001:00:00", "3  "));
  std::string journal = ReadHostFile(site.Host("f/logs/tarvelin.jnl"));
  EXPECT_NE(journal.find("2026-03-04T11:40:30\t2026-03-04T09:15:00\t8730\t"), std::string::npos)
      << journal;
  EXPECT_NE(journal.find("2026-03-05T14:00:00\t2026-03-05T13:00:00\t3600\t"), std::string::npos)
      << journal;
  EXPECT_TRUE(StoreFiles(site).empty());
  EXPECT_EQ(site.Run({"/pending"}).output, "No bookings are pending in c:\\temp\\.\n");
}

// A lunch that cannot book keeps its span; the record stays for the afternoon.
TEST(PendingBookings, AFailedLunchKeepsItsSpanAndTheRecord) {
  KorvashSite site;
  site.Session("09:00:00");
  BlockLog(site);
  RunResult lunch = site.Run({"/lunch"}, "2026-03-04 12:00:00");
  EXPECT_EQ(lunch.output, "Could not Log-out\nf:\\logs\\123.LOG (" + site.JobLog() +
                              "): it is a directory\n" + kKept);
  EXPECT_TRUE(HostFileExists(site.SessionFile()));
  UnblockLog(site);
  EXPECT_EQ(site.Run({"/restart"}, "2026-03-04 13:00:00").status, 0);
  EXPECT_EQ(site.Run({"/stop"}, "2026-03-04 17:00:00").status, 0);
  EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Line("00007:00:00"));
}

// What a run killed at each instant leaves behind, and what the next run makes of it: never
// booked twice, and what may be booked already is listed, not lost.
TEST(PendingBookings, EachInstantAKilledRunCanLeave) {
  std::string record = SessionBytes("09:15:00");
  std::string marked = record + "Ending=stop 2026-03-04 11:40:30\r\n";
  struct Case {
    const char* instant;
    const char* file;  // in c:\temp
    std::string bytes;
    bool logHoldsIt;  // the killed run had booked it
    int loggedAfter;  // seconds in the log after the next run
    const char* listed;
  };
  const Case cases[] = {
      {"a stop, after its claim and before booking", "TARVELIN.CLM", record, false, 0,
       "unconfirmed"},
      {"a stop, after booking and before deleting its claim", "TARVELIN.CLM", record, true, 8730,
       "unconfirmed"},
      {"a failed stop, after marking its claim with the end", "TARVELIN.CLM", marked, false, 8730,
       ""},
      {"a failed stop, after moving its claim into the store", "P0000001.PND", marked, false, 8730,
       ""},
      {"a booking of the store, after its claim and before booking", "P0000001.PCL", marked, false,
       0, "unconfirmed"},
      {"a booking of the store, after booking and before confirming", "P0000001.PCL", marked, true,
       8730, "unconfirmed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instant);
    KorvashSite site;
    if (c.logHoldsIt) WriteHostFile(site.JobLog(), kHeader + Line("00002:25:30"));
    WriteHostFile(site.Host(std::string("c/temp/") + c.file), c.bytes);
    RunResult next = site.Run({"/pending"}, "2026-03-05 08:00:00");
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(LoggedSeconds(site), c.loggedAfter);
    bool listed =
        next.output.find(std::string(c.listed) + "  123  .2    09:15:00") != std::string::npos;
    EXPECT_EQ(listed, *c.listed != '\0') << next.output;
    // A second run changes nothing more.
    site.Run({"/pending"}, "2026-03-05 08:01:00");
    EXPECT_EQ(LoggedSeconds(site), c.loggedAfter);
  }
}

// The claims that a run killed while booking leaves today: the record it was about to change,
// as it was and as it would be, tells the next run whether the booking stands.
TEST(PendingBookings, AClaimsImageTellsTheNextRunWhetherItWasBooked) {
  const std::string record = SessionBytes("09:15:00");
  const std::string line = Line("00002:25:30");
  auto claim = [&](std::optional<RecordImage> image) {
    PendingBooking pending{record, false, "2026-03-04", "11:40:30", SessionEnd{"ws", "", ""},
                           false,  image};
    return FormPendingBooking(pending);
  };
  const RecordImage appended{320, "", line};
  const RecordImage added{320, Line("00001:00:00"), Line("00003:25:30")};
  struct Case {
    const char* instant;
    const char* file;
    std::string bytes;
    std::string log;  // the job log as the killed run left it; empty: none
    int loggedAfter;
    bool unconfirmed;
  };
  const Case cases[] = {
      {"a stop, marked, before its image", "TARVELIN.CLM", claim(std::nullopt), "", 8730, false},
      {"a stop, after its image and before the write", "TARVELIN.CLM", claim(appended), "", 8730,
       false},
      {"a stop, after the write and before the confirmation", "TARVELIN.CLM", claim(appended),
       kHeader + line, 8730, false},
      {"a stop onto a line, before the write", "TARVELIN.CLM", claim(added),
       kHeader + Line("00001:00:00"), 12330, false},
      {"a stop onto a line, after the write", "TARVELIN.CLM", claim(added),
       kHeader + Line("00003:25:30"), 12330, false},
      {"a stop whose record shows neither image", "TARVELIN.CLM", claim(added),
       kHeader + Line("00007:00:00"), 25200, true},
      {"a booking of the store, after its image", "P0000001.PND", claim(appended), "", 8730, false},
      {"a booking of the store, after the write", "P0000001.PND", claim(appended), kHeader + line,
       8730, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instant);
    KorvashSite site;
    if (!c.log.empty()) WriteHostFile(site.JobLog(), c.log);
    std::string path = site.Host(std::string("c/temp/") + c.file);
    WriteHostFile(path, c.bytes);
    chmod(path.c_str(), 0600);
    RunResult next = site.Run({"/pending"}, "2026-03-05 08:00:00");
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(LoggedSeconds(site), c.loggedAfter) << next.output;
    bool listed = next.output.find("unconfirmed  123  .2    09:15:00") != std::string::npos;
    EXPECT_EQ(listed, c.unconfirmed) << next.output;
    if (c.unconfirmed) {
      EXPECT_NE(next.output.find("but: House extension, Main Street       123  .2     00007:00:00"),
                std::string::npos)
          << next.output;
    }
    site.Run({"/pending"}, "2026-03-05 08:01:00");
    EXPECT_EQ(LoggedSeconds(site), c.loggedAfter) << "booked once only";
  }
}

// A kept end on a day that the calendar does not have is never booked and never dropped: the
// file waits in the store (a killed run's claim joins it first), listed with the reason.
TEST(PendingBookings, AnEndOnNoDateStaysListedWithTheReason) {
  for (const char* file : {"P0000001.PND", "TARVELIN.CLM"}) {
    for (const char* date : {"2026-02-31", "2025-02-29", "2026-13-01", "2026-3-4 x"}) {
      SCOPED_TRACE(std::string(file) + " " + date);
      KorvashSite site;
      std::string bytes = SessionBytes("09:15:00") + "Ending=stop " + date + " 11:40:30\r\n";
      WriteHostFile(site.Host(std::string("c/temp/") + file), bytes);
      RunResult listed = site.Run({"/pending"}, "2026-03-05 08:00:00");
      EXPECT_EQ(listed.status, 0);
      std::vector<std::string> kept = StoreFiles(site);
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_NE(
          listed.output.find("unreadable   " + kept[0] + ": its end date " + date + " is no date"),
          std::string::npos)
          << listed.output;
      site.Session("13:00:00", "3  ");
      EXPECT_EQ(site.Run({"/stop"}, "2026-03-05 14:00:00").status, 0);
      EXPECT_EQ(LoggedSeconds(site), 0);
      EXPECT_EQ(StoreFiles(site), kept);
      EXPECT_EQ(ReadHostFile(site.Host("c/temp/" + kept[0])), bytes);
    }
  }
}

// Spawns korvash and kills it after the delay; false when it ended first.
bool KilledAfter(const KorvashSite& site, const std::vector<std::string>& args,
                 std::chrono::microseconds delay) {
  std::vector<std::string> argv = FakedClockCommand(site.Host("c/tarvelin/korvash"), args, kClock);
  std::vector<std::string> env = RunEnvironment(site.Drives());
  std::vector<char*> argp, envp;
  for (std::string& arg : argv) argp.push_back(arg.data());
  for (std::string& entry : env) envp.push_back(entry.data());
  argp.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
    throw std::runtime_error("cannot start korvash");
  }
  posix_spawn_file_actions_destroy(&actions);
  std::this_thread::sleep_for(delay);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status);
}

// Real kills at random instants of a failing stop (which keeps the session) and of the next
// run (which books it): afterwards the session is booked once, or it is listed as unconfirmed
// (its run was killed between claim and confirmation), or it still waits to be booked.
TEST(PendingBookings, KilledAtRandomInstantsNothingIsLostOrBookedTwice) {
  std::mt19937 random(20261221);
  std::uniform_int_distribution<int> delay(0, 6000);
  int killed = 0;
  for (int round = 0; round < 60; ++round) {
    KorvashSite site;
    site.Session("09:15:00");
    BlockLog(site);
    killed += KilledAfter(site, {"/stop"}, std::chrono::microseconds(delay(random)));
    UnblockLog(site);
    killed += KilledAfter(site, {"/pending"}, std::chrono::microseconds(delay(random)));
    RunResult last = site.Run({"/pending"}, "2026-03-05 08:00:00");
    int logged = LoggedSeconds(site);
    ASSERT_TRUE(logged == 0 || logged == 8730) << "round " << round << ": " << logged;
    if (logged == 0) {
      bool kept = HostFileExists(site.SessionFile()) ||
                  last.output.find("unconfirmed  123  .2    09:15:00") != std::string::npos;
      EXPECT_TRUE(kept) << "round " << round << ": lost\n" << last.output;
    }
  }
  EXPECT_GT(killed, 0) << "no run was killed: the delays are too long for this machine";
}

// The long kill rounds, run on demand (--gtest_also_run_disabled_tests; KILL_ROUNDS rounds, 500
// unless set): a failing stop and the run that books it, each killed at a random instant; the
// figures go to standard output. Only one session is booked per log, so no other booking of its
// sub number with the same elapsed time can come between a killed run and the next.
TEST(PendingBookings, DISABLED_KillRounds) {
  const char* given = std::getenv("KILL_ROUNDS");
  int rounds = given != nullptr ? std::atoi(given) : 500;
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> delay(0, 12000);
  int interrupted = 0, doubled = 0, lost = 0, unconfirmed = 0, waiting = 0, imaged = 0;
  for (int round = 0; round < rounds; ++round) {
    KorvashSite site;
    site.Session("09:15:00");
    BlockLog(site);
    bool killed = KilledAfter(site, {"/stop"}, std::chrono::microseconds(delay(random)));
    UnblockLog(site);
    killed = KilledAfter(site, {"/pending"}, std::chrono::microseconds(delay(random))) || killed;
    interrupted += killed;
    for (const std::string& name : StoreFiles(site)) {
      std::string bytes = ReadHostFile(site.Host("c/temp/" + name));
      imaged += bytes.find("Record At=") != std::string::npos;
    }
    RunResult last = site.Run({"/pending"}, "2026-03-05 08:00:00");
    int logged = LoggedSeconds(site);
    if (logged > 8730) ++doubled;
    if (logged != 0) continue;
    if (last.output.find("unconfirmed  123  .2    09:15:00") != std::string::npos) {
      ++unconfirmed;
    } else if (HostFileExists(site.SessionFile())) {
      ++waiting;  // the next stop books it
    } else {
      ++lost;
    }
  }
  std::printf(
      "kill rounds: %d, with a run killed: %d, booked twice: %d, lost: %d, "
      "unconfirmed: %d (%.2f%% of the interrupted), left for the next stop: %d, "
      "left with a claim's image to settle: %d, "
      "same sub number and elapsed time between: 0\n",
      rounds, interrupted, doubled, lost, unconfirmed,
      interrupted > 0 ? 100.0 * unconfirmed / interrupted : 0.0, waiting, imaged);
  EXPECT_EQ(doubled, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_LE(unconfirmed * 100, interrupted);
}

}  // namespace
