#include "session/session_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "files/heartbeat.h"
#include "files/pending_store_booking.h"
#include "files/pending_store_unseen.h"
#include "files/saved_modes.h"
#include "files/settings.h"
#include "session/foreground.h"
#include "session/heartbeat_writer.h"
#include "session/program_lookup.h"
#include "session/session_setup.h"
#include "session/terminal_modes.h"
#include "shared/cad_end.h"
#include "shared/command_line.h"
#include "shared/failure_message.h"
#include "shared/program_top.h"
#include "shared/terminal_check.h"
#include "shared/user_temp_drive.h"
#include "util/cp437.h"
#include "util/dos/dos_state.h"
#include "util/dos/host_dirs.h"
#include "util/dos/mount_check.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/file_services.h"
#include "util/run_error.h"

namespace {

constexpr int kNotFound = 127;

constexpr const char* kUsage =
    "Usage: tarvelin-session [-h | --help | --version]\n"
    "One Tarvelin session on this terminal: the launcher beside this program, then the\n"
    "program lines of the batch file it wrote (the CAD program, then the logger).\n"
    "See tarvelin-session(1).\n";

struct FileIdentity {
  bool exists = false;
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  uid_t owner = 0;
  timespec changed{};

  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && regular == o.regular && device == o.device && inode == o.inode &&
           owner == o.owner && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

FileIdentity Identify(const std::string& hostPath) {
  struct stat st;
  FileIdentity identity;
  if (hostPath.empty() || lstat(hostPath.c_str(), &st) != 0) return identity;
  return {true, S_ISREG(st.st_mode) != 0, st.st_dev, st.st_ino, st.st_uid, st.st_ctim};
}

std::string HostPathOf(const std::string& dosPath) {
  try {
    return dos::ToHostPath(dosPath);
  } catch (const RunError&) {
    return "";
  }
}

void Complain(const std::string& text) {
  fprintf(stderr, "tarvelin-session: %s\n", Cp437ToUtf8(text).c_str());
}

std::string LauncherHostPath() {
  std::string self = dos::ProgramHostPath();
  return self.substr(0, self.rfind('/') + 1) + "tarvelin";
}

// The absolute DOS path of the batch file that the launcher writes, as its settings name it. None
// when the launcher lies on no drive or has no configuration (it then says so itself).
std::optional<std::string> BatchFileOf(const std::string& launcherHost) {
  std::optional<std::string> program = dos::FromHostPath(launcherHost);
  if (!program) return std::nullopt;
  try {
    std::string batch = dos::FullDosPath(LaunchBatchFileFor(*program));
    // The CAD adapter reads the launcher's drawing= setting there.
    setenv("TARVELIN_CONFIG", ConfigFileOf(*program).c_str(), 1);
    return batch;
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// The batch file's bytes, when it is the regular file that the launcher has just written.
std::optional<std::string> ReadWrittenBatch(const std::string& dosPath,
                                            const FileIdentity& before) {
  std::string host = HostPathOf(dosPath);
  FileIdentity written = Identify(host);
  if (!written.exists || written == before) return std::nullopt;
  std::string bytes;
  try {
    bytes = dos::ReadOwnFile(dosPath);
  } catch (const RunError& failure) {
    Complain(failure.detail.empty()
                 ? "cannot read " + dosPath + " (error " + std::to_string(failure.code) + ")"
                 : failure.detail + "; it is not run");
    return std::nullopt;
  }
  if (!(Identify(host) == written)) {
    Complain(dosPath + " changed while it was read; it is not run");
    return std::nullopt;
  }
  return bytes;
}

std::string CurrentHostDirectory() {
  dos::ReloadState();
  const dos::Drive* drive = dos::FindDrive(dos::State().current);
  return drive != nullptr ? dos::HostCurrentDir(*drive) : "";
}

// What the runner found of the host directories holds until it starts a program, which may
// change any of them.
int RunProgramThenLookAgain(const ForegroundProgram& program) {
  int status = RunForeground(program);
  dos::ForgetHostDirs();
  return status;
}

int RunCommand(const BatchCommand& command, bool last, bool cadLine) {
  std::string program = FindProgram(command.words.front());
  if (program.empty()) {
    fprintf(stderr, "Bad command or file name: %s\n", Cp437ToUtf8(command.words.front()).c_str());
    return kNotFound;
  }
  ForegroundProgram run{program, command.words, CurrentHostDirectory(), !last, cadLine, last};
  run.arguments.front() = program;
  return RunProgramThenLookAgain(run);
}

// The logger's settings of the site, as the launcher beside the runner finds them; none when
// they cannot be read (the launcher says what is wrong with the site).
std::optional<Settings> SiteSettings(const std::string& launcherHost) {
  std::optional<std::string> program = dos::FromHostPathAsNamed(launcherHost);
  if (!program) return std::nullopt;
  try {
    return LoadLoggerSettingsFor(*program);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// What earlier sessions could not book is booked before the user starts another, with the end
// times that were kept; problems with the site are left for the launcher to tell.
void BookPendingBeforeLauncher(const Settings& settings) {
  try {
    if (dos::SharedLockRefusal({settings.logDir}, settings.trustedDrives)) return;
    BookPending(settings);
  } catch (const RunError&) {
    // The launcher says what is wrong with the site.
  }
}

// The session's heartbeat lock, held until the last line has ended, with a left-behind record
// moved out of the new session's way; none when another session of this user's is alive (the
// launcher, not told of a heartbeat of its own, then says so) or the lock cannot be had.
std::optional<OwnLock> TakeOverSession(const Settings& settings) {
  unsetenv(kHeartbeatVariable);
  std::optional<OwnLock> lock;
  try {
    lock = OwnLock::Take(HeartbeatLockOf(settings.tempDir));
    if (lock && MoveLeftBehindRecord(settings, &*lock)) lock.reset();
  } catch (const RunError&) {
    lock.reset();
  }
  if (lock) setenv(kHeartbeatVariable, HeartbeatFileOf(settings.tempDir).c_str(), 1);
  return lock;
}

// The modes found before the first line, for a runner after this one if this one is killed.
void KeepModes(std::string_view tempDir, const termios& modes) {
  try {
    WriteSavedModes(tempDir, modes);
  } catch (const RunError&) {
    // Only a killed runner would have needed them.
  }
}

void ForgetModes(std::string_view tempDir) {
  try {
    RemoveSavedModes(tempDir);
  } catch (const RunError&) {
    // The next runner puts the same modes back.
  }
}

int Session(const std::vector<std::string>& args) {
  static constexpr OptionRule kRules[] = {kHelpOption, kVersionOption};
  CommandLine line = ParseCommandLine(args, kRules);
  if (AnswerHelpOrVersion(line, "tarvelin-session", kUsage)) return 0;
  RefuseOperands(line);
  RequireTerminal();
  CatchEndSignals();
  dos::TrustHostDirsForRun();
  SessionStateFile stateFile;
  try {
    AddUserTempDrive();
  } catch (const RunError& failure) {
    // The drive map itself failing ends the session; a missing directory of the user's does
    // not: only a site whose temp is t:\ needs it, and the launcher tells that site so.
    if (failure.detail.empty()) throw;
    Complain("no T: drive of this user's own: " + failure.detail);
  }
  std::string launcher = LauncherHostPath();
  std::optional<Settings> site = SiteSettings(launcher);
  std::optional<OwnLock> heartbeat;
  if (site) {
    heartbeat = TakeOverSession(*site);
    // Another runner's modes are its own to put back.
    if (heartbeat) RestoreLeftModes(site->tempDir);
    BookPendingBeforeLauncher(*site);
  }
  std::optional<std::string> batchPath = BatchFileOf(launcher);
  FileIdentity before = batchPath ? Identify(HostPathOf(*batchPath)) : FileIdentity{};

  int status = RunProgramThenLookAgain({launcher, {launcher}, "", true});
  if (status != 0 || EndSignal() != 0 || !batchPath) return status;
  dos::ReloadState();
  std::optional<std::string> bytes = ReadWrittenBatch(*batchPath, before);
  if (!bytes) return status;

  BatchFile batch = ParseBatchFile(*bytes);
  if (batch.refusedLine != 0) {
    throw RunError(kErrRefused,
                   "line " + std::to_string(batch.refusedLine) + " of " + *batchPath + " (" +
                       batch.refusedText + ") holds " + batch.reason +
                       ", which needs a command interpreter; nothing of the file is run");
  }
  return RunBatchFile(batch, heartbeat ? site->tempDir : "",
                      heartbeat ? heartbeat->Descriptor() : -1);
}

}  // namespace

int RunBatchFile(const BatchFile& batch, std::string_view tempDir, int heartbeatLock) {
  int status = 0;
  // Only this run's CAD line tells the lines after it how it ended.
  unsetenv(kCadEndVariable);
  std::optional<termios> found = TerminalModes();
  if (found && !tempDir.empty()) KeepModes(tempDir, *found);
  for (size_t i = 0; i < batch.commands.size(); ++i) {
    bool last = i + 1 == batch.commands.size();
    // The CAD line is the first of a file that has the logger's line after it.
    bool cadLine = i == 0 && !last;
    if (EndSignal() != 0 && !last) continue;
    std::optional<HeartbeatWriter> beating;
    if (cadLine && heartbeatLock >= 0) beating.emplace(std::string(tempDir), heartbeatLock);
    std::optional<termios> modes = TerminalModes();
    // Keys typed blind while the CAD program runs (a GUI program leaves the terminal as it
    // is) are not shown; what was typed ahead for it stays.
    if (cadLine) TurnEchoOff();
    status = RunCommand(batch.commands[i], last, cadLine);
    beating.reset();
    if (cadLine) setenv(kCadEndVariable, CadEndOfStatus(status).c_str(), 1);
    if (modes) RestoreTerminalModes(*modes);
    // Nothing typed during a line reaches the next one or the shell after the session.
    DiscardTypedInput();
  }
  if (found && !tempDir.empty()) ForgetModes(tempDir);
  return status;
}

int RunSession(const std::vector<std::string>& args) {
  return RunProgram([&] { return Session(args); },
                    [](const RunError& failure) {
                      if (failure.code == kErrUsage) {
                        return ComplainAndEnd("tarvelin-session", failure);
                      }
                      Complain(FailureMessage(failure));
                      return FailureStatus(failure);
                    });
}
