#include "session/heartbeat_writer.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/heartbeat.h"
#include "files/journal.h"
#include "files/session_record.h"
#include "util/calendar.h"
#include "util/run_error.h"

namespace {

constexpr unsigned kBeatSeconds = 60;

void Beat(const std::string& tempDir, const std::string& sessionFile, const std::string& host) {
  std::optional<RecordIdentity> identity = IdentityOf(sessionFile);
  if (!identity) return;
  std::string start = ReadSessionRecord(sessionFile).startingTime;
  LocalDateTime now = LocalNow();
  WriteHeartbeat(tempDir,
                 {host, *identity, start, DateText(now.date), SecondsToTime(now.secondOfDay)});
}

[[noreturn]] void BeatUntilStopped(const std::string& tempDir, pid_t runner) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != runner) _exit(0);  // the runner is gone already
  // The terminal's signals are for the programs; the CAD program may outlive its terminal.
  for (int signal : {SIGHUP, SIGINT, SIGQUIT}) ::signal(signal, SIG_IGN);
  ::signal(SIGTERM, SIG_DFL);
  std::string sessionFile = tempDir + std::string(kSessionFileName);
  std::string host = WorkstationName();
  for (;;) {
    try {
      Beat(tempDir, sessionFile, host);
    } catch (const RunError&) {
      // The next beat tries again.
    }
    sleep(kBeatSeconds);
  }
}

}  // namespace

HeartbeatWriter::HeartbeatWriter(const std::string& tempDir, int lockFd) {
  pid_t runner = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    close(lockFd);
    BeatUntilStopped(tempDir, runner);
  }
}

HeartbeatWriter::~HeartbeatWriter() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Not waited for while a write still blocks it: the runner's end collects it.
  waitpid(pid_, nullptr, WNOHANG);
}
