// The booking journal as korvash writes it, run as a process on a temporary drive under a faked
// clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/journal.h"
#include "shared/cad_end.h"
#include "tests/logger/korvash_site.h"
#include "tests/logger/log_records.h"
#include "util/calendar.h"

namespace {

namespace fs = std::filesystem;

const std::string kJournalOn = "temp=c:\\temp\r\nlog=f:\\logs\r\njournal=on\r\n";

std::string Host() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

std::string JournalOf(const KorvashSite& site) {
  return site.Host("f/logs/tarvelin.jnl");
}

std::string Entry(const std::string& stop, const std::string& start, int seconds,
                  const std::string& command = "stop", const std::string& sub = "2",
                  const std::string& hostDrawing = "", const std::string& cadEnd = "") {
  return stop + "\t" + start + "\t" + std::to_string(seconds) + "\tJohn Q Smith III\t123\t" + sub +
         "\tHouse extension, Main Street\thouse.dwg\t" + command + "\t" + Host() + "\t" +
         hostDrawing + "\t" + cadEnd + "\n";
}

TEST(KorvashJournal, OffUnlessTheConfigurationSaysOn) {
  for (const char* config :
       {"temp=c:\\temp\r\nlog=f:\\logs\r\n", "temp=c:\\temp\r\nlog=f:\\logs\r\njournal=off\r\n",
        "temp=c:\\temp\r\nlog=f:\\logs\r\njournal=yes\r\n"}) {
    KorvashSite site;
    site.Config(config);
    site.Session("09:15:00");
    RunResult run = site.Run({"/stop"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(ReadHostFile(site.JobLog()), kHeader + Record("House extension, Main Street       "
                                                            "123  .2     00002:25:30"));
    EXPECT_FALSE(HostFileExists(JournalOf(site))) << config;
  }
}

TEST(KorvashJournal, StopAndLunchAppendTheirLines) {
  KorvashSite site;
  site.Config("temp=c:\\temp\r\nlog=f:\\logs\r\nJOURNAL=ON\r\n");
  site.Session("09:15:00");
  mode_t old = umask(027);
  RunResult lunch = site.Run({"/lunch"}, "2026-03-04 12:00:00");
  umask(old);
  EXPECT_EQ(lunch.status, 0) << lunch.errors;
  RunResult stop = site.Run({"/stop"});
  EXPECT_EQ(stop.status, 0) << stop.errors;
  EXPECT_EQ(stop.output.find("Journal not written"), std::string::npos);
  EXPECT_EQ(ReadHostFile(JournalOf(site)),
            std::string(kJournalHeader) +
                Entry("2026-03-04T12:00:00", "2026-03-04T09:15:00", 9900, "lunch") +
                Entry("2026-03-04T11:40:30", "2026-03-04T09:15:00", 8730));
  struct stat st;
  ASSERT_EQ(stat(JournalOf(site).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // 0660 less the umask 027 of the run that made it
}

TEST(KorvashJournal, SessionAcrossMidnightStartsTheDayBefore) {
  KorvashSite site;
  site.Config(kJournalOn);
  site.Session("23:50:00");
  RunResult run = site.Run({"/stop"}, "2026-03-01 00:10:00");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(
      ReadHostFile(JournalOf(site)),
      std::string(kJournalHeader) + Entry("2026-03-01T00:10:00", "2026-02-28T23:50:00", 1200));
}

// The drawing's host name comes from the launcher's chosen file, how the CAD program ended from
// the session runner; an old journal's header stays and the new lines follow it.
TEST(KorvashJournal, TheChosenFilesHostNameAndTheCadEndAfterAnOldHeader) {
  KorvashSite site;
  site.Config(kJournalOn);
  site.Session("09:15:00");
  std::string old =
      std::string(kOldJournalHeader) +
      "2026-03-03T11:00:00\t2026-03-03T10:00:00\t3600\tAnn\t123\t2\tX\tx.dwg\tstop\tw1\n";
  WriteHostFile(JournalOf(site), old);
  WriteHostFile(site.Host("c/temp/loadacad.pth"), "/srv/jobs/123/Ground floor.dxf\n");
  ASSERT_EQ(chmod(site.Host("c/temp/loadacad.pth").c_str(), 0600), 0);
  std::vector<std::string> env = RunEnvironment(site.Drives());
  // As the session runner says it; only its own forms are taken (shared/cad_end.h).
  env.push_back(std::string(kCadEndVariable) + "=signal 9");
  RunResult run =
      RunProcess(FakedClockCommand(site.Host("c/tarvelin/korvash"), {"/stop"}, kClock), env);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadHostFile(JournalOf(site)),
            old + Entry("2026-03-04T11:40:30", "2026-03-04T09:15:00", 8730, "stop", "2",
                        "Ground floor.dxf", "signal 9"));
}

TEST(KorvashJournal, NothingForSessionsNotBooked) {
  KorvashSite site;
  site.Config(kJournalOn + "mintime=10\r\n");
  site.Session("11:31:00");  // 9 minutes 30 seconds
  EXPECT_EQ(site.Run({"/stop"}).status, 0);
  EXPECT_FALSE(HostFileExists(JournalOf(site)));
  RunResult noRecord = site.Run({"/stop"});  // the record is gone: "Could not Log-out"
  EXPECT_EQ(noRecord.status, 1);
  EXPECT_FALSE(HostFileExists(JournalOf(site)));
}

// korvash /stop under a file-size limit of limit bytes, just above the journal, so that the
// journal line would pass it. The signal that the limit raises is ignored, as a site's shell
// may, so the write fails instead.
RunResult StopWithFileSizeLimit(const KorvashSite& site, size_t limit) {
  std::vector<std::string> argv = {
      "/bin/sh", "-c",
      "trap '' XFSZ; exec /usr/bin/prlimit --fsize=" + std::to_string(limit) + " -- \"$@\"", "sh"};
  for (const std::string& word :
       FakedClockCommand(site.Host("c/tarvelin/korvash"), {"/stop"}, kClock)) {
    argv.push_back(word);
  }
  return RunProcess(argv, RunEnvironment(site.Drives()));
}

TEST(KorvashJournal, FailedJournalWriteKeepsTheBookingAndSaysSo) {
  KorvashSite site;
  site.Config(kJournalOn);
  site.Session("09:15:00");
  std::string before = std::string(kJournalHeader) + std::string(1999, 'x') + "\n";
  WriteHostFile(JournalOf(site), before);
  RunResult run = StopWithFileSizeLimit(site, before.size() + 20);
  EXPECT_EQ(run.status, 1) << run.errors;
  const std::string tail = "Journal not written\n";
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
  EXPECT_NE(run.output.find("123.LOG updated at 11:40:30"), std::string::npos) << run.output;
  EXPECT_EQ(ReadHostFile(JournalOf(site)), before);
  EXPECT_EQ(ReadHostFile(site.JobLog()),
            kHeader + Record("House extension, Main Street       123  .2     00002:25:30"));
  EXPECT_FALSE(HostFileExists(site.SessionFile()));
}

// A journal cut 30 bytes short: the next booking ends the cut line and gets a line of its own.
TEST(KorvashJournal, ABookingAfterACutLineStartsALineOfItsOwn) {
  KorvashSite site;
  site.Config(kJournalOn);
  std::string whole =
      std::string(kJournalHeader) + Entry("2026-03-03T11:00:00", "2026-03-03T10:00:00", 3600);
  std::string cut = whole.substr(0, whole.size() - 30);
  WriteHostFile(JournalOf(site), cut);
  site.Session("09:15:00");
  RunResult run = site.Run({"/stop"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadHostFile(JournalOf(site)),
            cut + "\n" + Entry("2026-03-04T11:40:30", "2026-03-04T09:15:00", 8730));
}

// A full disk books the job log but not the journal line: the line waits in the store and the
// next run writes it, once, so that the journal and the logs agree again.
TEST(KorvashJournal, AJournalLineThatCouldNotBeWrittenIsWrittenByTheNextRun) {
  KorvashSite site;
  site.Config(kJournalOn);
  site.Session("09:15:00");
  std::string before = std::string(kJournalHeader) + std::string(1999, 'x') + "\n";
  WriteHostFile(JournalOf(site), before);
  RunResult full = StopWithFileSizeLimit(site, before.size() + 20);
  EXPECT_EQ(full.status, 1) << full.errors;
  EXPECT_EQ(ReadHostFile(JournalOf(site)), before);
  std::set<std::string> kept = HostDirectoryNames(site.Host("c/temp"));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept.begin()->ends_with(".PJL")) << *kept.begin();

  site.Session("13:00:00", "3  ");
  RunResult next = site.Run({"/stop"}, "2026-03-04 14:00:00");
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_EQ(ReadHostFile(JournalOf(site)),
            before + Entry("2026-03-04T11:40:30", "2026-03-04T09:15:00", 8730) +
                Entry("2026-03-04T14:00:00", "2026-03-04T13:00:00", 3600, "stop", "3"));
  EXPECT_EQ(site.Run({"/pending"}).output, "No bookings are pending in c:\\temp\\.\n");
}

// A session kept in the store is journaled with the drawing and the CAD end of its own run, not
// of the run that books it.
TEST(KorvashJournal, APendingBookingKeepsItsDrawingAndCadEnd) {
  KorvashSite site;
  site.Config(kJournalOn);
  site.Session("09:15:00");
  std::string chosen = site.Host("c/temp/loadacad.pth");
  WriteHostFile(chosen, "/srv/jobs/123/HOUSE.DWG\n");
  ASSERT_EQ(chmod(chosen.c_str(), 0600), 0);
  fs::create_directory(site.JobLog());  // the job log cannot be written
  std::vector<std::string> env = RunEnvironment(site.Drives());
  env.push_back(std::string(kCadEndVariable) + "=signal 1");
  RunResult failed =
      RunProcess(FakedClockCommand(site.Host("c/tarvelin/korvash"), {"/stop"}, kClock), env);
  EXPECT_EQ(failed.status, 1) << failed.output;
  fs::remove(site.JobLog());
  fs::remove(chosen);
  RunResult later = site.Run({"/pending"}, "2026-03-05 08:00:00");
  EXPECT_EQ(later.status, 0) << later.output;
  EXPECT_EQ(ReadHostFile(JournalOf(site)),
            std::string(kJournalHeader) + Entry("2026-03-04T11:40:30", "2026-03-04T09:15:00", 8730,
                                                "stop", "2", "HOUSE.DWG", "signal 1"));
}

TEST(KorvashJournal, SimultaneousBookingsGiveWholeLines) {
  constexpr int kStations = 50;
  SiteBuilder site;
  std::string drives = site.Drives("CF");
  site.Directories({"f/logs"});
  std::vector<std::string> programs;
  std::vector<int> seconds;
  for (int i = 0; i < kStations; ++i) {
    std::string name = "p" + std::to_string(100 + i).substr(1);
    std::string directory = site.Host("c/" + name);
    site.Directories({"c/" + name + "/temp"});
    site.Install(KORVASH_PROGRAM, "c/" + name, "korvash");
    site.Config("c/" + name, "temp=c:\\" + name + "\\temp\r\nlog=f:\\logs\r\njournal=on\r\n");
    seconds.push_back(600 + 61 * i);
    std::string start = SecondsToTime(TimeToSeconds("11:40:30") - seconds.back());
    WriteHostFile(directory + "/temp/TARVELIN.TMP",
                  SessionBytes(start, std::to_string(1 + i % 5) + "  "));
    programs.push_back(directory + "/korvash");
  }
  // Fifty bookings of one log and journal wait for each other, longer on a loaded machine than
  // the usual retry bound, which is not under test.
  std::vector<std::string> env = RunEnvironment(drives);
  env.push_back("TARVELIN_SHARE_RETRY_MS=30000");
  std::vector<int> statuses(kStations, -1);
  std::vector<std::string> outputs(kStations);
  std::latch ready(kStations);
  std::vector<std::thread> threads;
  for (int i = 0; i < kStations; ++i) {
    threads.emplace_back([&, i] {
      ready.arrive_and_wait();
      RunResult run = RunProcess(FakedClockCommand(programs[i], {"/stop"}, kClock), env);
      statuses[i] = run.status;
      outputs[i] = run.output + run.errors;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kStations; ++i) EXPECT_EQ(statuses[i], 0) << outputs[i];

  std::string journal = ReadHostFile(site.Host("f/logs/tarvelin.jnl"));
  ASSERT_TRUE(journal.starts_with(kJournalHeader));
  std::vector<int> journaled;
  for (size_t at = kJournalHeader.size(); at < journal.size();) {
    size_t end = journal.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "an unfinished last line";
    std::string line = journal.substr(at, end - at);
    at = end + 1;
    ASSERT_EQ(std::count(line.begin(), line.end(), '\t'), kJournalFields - 1) << line;
    EXPECT_TRUE(line.starts_with("2026-03-04T11:40:30\t2026-03-04T")) << line;
    journaled.push_back(std::stoi(line.substr(40)));
  }
  std::sort(journaled.begin(), journaled.end());
  EXPECT_EQ(journaled, seconds);
}

}  // namespace
