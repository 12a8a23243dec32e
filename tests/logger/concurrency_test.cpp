// Many workstations stop at the same moment, each with its own program directory and session
// record, all booking into one job log.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/logger/korvash_site.h"
#include "tests/logger/log_records.h"
#include "util/calendar.h"
#include "util/elapsed.h"
#include "util/strings.h"

namespace {

constexpr int kSubNumbers = 5;
constexpr auto kDeadline = std::chrono::seconds(180);

struct Workstation {
  std::string directory;  // host: program directory, temp directory inside it
  std::string subNumber;
  int32_t seconds;  // the session's length
  pid_t pid = -1;
  int status = -1;
};

std::string Name(int i) {
  return (i < 10 ? "p0" : "p") + std::to_string(i);
}

// Starts a child that waits until the gate closes, then becomes the faked-clock korvash.
pid_t StartHeldAtGate(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const int gate[2], const std::string& outputFile) {
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, STDOUT_FILENO);
  close(gate[1]);
  char byte;
  while (read(gate[0], &byte, 1) > 0) {
  }
  execve(args[0], args.data(), vars.data());
  _exit(127);
}

// Waits for every child, killing those that outlast the deadline.
void WaitAll(std::vector<Workstation>& stations) {
  auto deadline = std::chrono::steady_clock::now() + kDeadline;
  size_t left = stations.size();
  while (left > 0) {
    bool late = std::chrono::steady_clock::now() > deadline;
    for (Workstation& station : stations) {
      if (station.pid < 0) continue;
      if (late) kill(station.pid, SIGKILL);
      int status;
      if (waitpid(station.pid, &status, late ? 0 : WNOHANG) == station.pid) {
        station.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        station.pid = -1;
        --left;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// libfaketime names a semaphore and a shared memory object after its process id, and a run that
// was killed leaves them behind: a run that gets the same id still books. A left semaphore alone
// only makes the library skip its shared memory; a left shared memory object alone stops it.
TEST(KorvashConcurrency, BooksWhateverAKilledClockWrapperLeftBehind) {
  const std::vector<std::vector<std::string>> leftBehind = {
      {"/dev/shm/sem.faketime_sem_", "/dev/shm/faketime_shm_"},
      {"/dev/shm/faketime_shm_"},
  };
  for (const std::vector<std::string>& names : leftBehind) {
    KorvashSite site;
    site.Session("09:15:00");
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    Workstation station;
    station.pid =
        StartHeldAtGate(FakedClockCommand(site.Host("c/tarvelin/korvash"), {"/stop"}, kClock),
                        RunEnvironment(site.Drives()), gate, site.Host("output"));
    std::vector<std::string> planted;
    for (std::string name : names) {
      name += std::to_string(station.pid);
      int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd < 0) continue;  // left behind already
      close(fd);
      planted.push_back(name);
    }
    close(gate[0]);
    close(gate[1]);
    std::vector<Workstation> stations{station};
    WaitAll(stations);
    for (const std::string& name : planted) unlink(name.c_str());

    std::string output = ReadHostFile(site.Host("output"));
    EXPECT_EQ(stations[0].status, 0) << names.size();
    EXPECT_NE(output.find("123.LOG updated at 11:40:30"), std::string::npos) << output;
    EXPECT_FALSE(HostFileExists(site.SessionFile()));
  }
}

// Whether the workstation's pending store holds a booking.
bool KeptPending(const Workstation& station) {
  for (const auto& entry : std::filesystem::directory_iterator(station.directory + "/temp")) {
    if (entry.path().extension() == ".PND") return true;
  }
  return false;
}

TEST(KorvashConcurrency, SimultaneousStopsAllBookOnce) {
  SiteBuilder site;
  std::string drives = site.Drives("CF");
  site.Directories({"f/logs"});
  std::vector<Workstation> stations;
  for (int i = 0; i < KORVASH_CONCURRENT_RUNS; ++i) {
    Workstation station;
    station.directory = site.Host("c/" + Name(i));
    station.subNumber = std::to_string(1 + i % kSubNumbers) + "  ";
    station.seconds = 600 + 61 * i;
    site.Directories({"c/" + Name(i) + "/temp"});
    site.Install(KORVASH_PROGRAM, "c/" + Name(i), "korvash");
    site.Config("c/" + Name(i), "temp=c:\\" + Name(i) + "\\temp\r\nlog=f:\\logs\r\n");
    std::string start = SecondsToTime(TimeToSeconds("11:40:30") - station.seconds);
    WriteHostFile(station.directory + "/temp/TARVELIN.TMP", SessionBytes(start, station.subNumber));
    stations.push_back(station);
  }

  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<std::string> env = RunEnvironment(drives);
  // Fifty bookings of one log wait for each other; on a loaded machine (or in the sanitizer
  // build) they can take longer together than the usual retry bound, which is not under test.
  env.push_back("TARVELIN_SHARE_RETRY_MS=30000");
  for (Workstation& station : stations) {
    station.pid =
        StartHeldAtGate(FakedClockCommand(station.directory + "/korvash", {"/stop"}, kClock), env,
                        gate, station.directory + "/output");
  }
  close(gate[0]);
  close(gate[1]);
  WaitAll(stations);

  std::map<std::string, int32_t> booked;  // seconds per sub number
  int bookings = 0;
  for (const Workstation& station : stations) {
    std::string output = ReadHostFile(station.directory + "/output");
    bool recordKept = HostFileExists(station.directory + "/temp/TARVELIN.TMP");
    if (station.status == 0) {
      EXPECT_NE(output.find("123.LOG updated at 11:40:30"), std::string::npos) << output;
      EXPECT_FALSE(recordKept);
      booked[station.subNumber] += station.seconds;
      ++bookings;
    } else {
      // Not booked: said so with its reason, and kept for a later run.
      EXPECT_EQ(station.status, 1);
      EXPECT_TRUE(output.starts_with("Could not Log-out\n")) << output;
      EXPECT_TRUE(recordKept || KeptPending(station)) << output;
    }
  }
  // The sharing layer's retry lets every booking wait for the others.
  EXPECT_EQ(bookings, KORVASH_CONCURRENT_RUNS);

  std::string log = ReadHostFile(site.Host("f/logs/123.LOG"));
  ASSERT_EQ(log.size(), 320u + 80u * booked.size());
  EXPECT_EQ(log.substr(0, 320), kHeader);
  for (size_t at = 320; at < log.size(); at += 80) {
    std::string_view line = std::string_view(log).substr(at, 80);
    std::string sub(line.substr(41, 3));
    ASSERT_TRUE(booked.count(sub)) << line;
    int32_t total = booked[sub];
    std::string hours = std::to_string(total / 3600);
    std::string expected =
        std::string(5 - hours.size(), '0') + hours + ":" + SecondsToTime(total % 3600).substr(3);
    EXPECT_EQ(line.substr(47, 11), expected) << line;
    EXPECT_EQ(line.substr(0, 47),
              Record("House extension, Main Street       123  ." + sub).substr(0, 47));
    EXPECT_EQ(line.substr(58), std::string(20, ' ') + "\r\n");
    booked.erase(sub);
  }
  EXPECT_TRUE(booked.empty());
}

}  // namespace
