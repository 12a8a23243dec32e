#pragma once
// The names of the files that the programs hand to one another or share on the drive. Each is
// joined to a directory setting, which ends with a backslash.
#include <string_view>

// Beside the programs: the configuration that both read.
inline constexpr std::string_view kConfigFileName = "tarvelin.cfg";
// The logger beside the launcher, which the batch file runs, and the CAD program in its
// configured directory.
inline constexpr std::string_view kLoggerProgramName = "KORVASH.EXE";
inline constexpr std::string_view kCadProgramName = "acad.exe";
// In the user directory: the scrambled user file and its replacement while it is rewritten.
inline constexpr std::string_view kUserFileName = "tarvelin.uid";
inline constexpr std::string_view kUserTempName = "userid.tmp";
// In the job directory: the job file and the copy kept while a job is deleted.
inline constexpr std::string_view kJobFileName = "tarvelin.job";
inline constexpr std::string_view kJobBackupName = "tarvelin.bak";
// In the temporary directory: the session record, the launch batch file and the CAD script.
inline constexpr std::string_view kSessionFileName = "TARVELIN.TMP";
inline constexpr std::string_view kBatchFileName = "loadacad.bat";
inline constexpr std::string_view kScriptFileName = "loadacad.scr";
// Beside the CAD adapter (acad.exe): the site's command for the real CAD program.
inline constexpr std::string_view kCadCommandFileName = "tarvelin-cad-open.cfg";
// Beside the session record: the logger's claim on it while one booking runs.
inline constexpr std::string_view kClaimFileName = "TARVELIN.CLM";
// Beside the session record: the lock under which this user's runs book, one at a time.
inline constexpr std::string_view kClaimLockName = "TARVELIN.CLK";
// Beside the session record: the pending bookings, one file each (files/pending_store.h),
// named P and seven hex digits; a claimed one takes the second extension while it is booked.
inline constexpr std::string_view kPendingExtension = "PND";
inline constexpr std::string_view kUnconfirmedExtension = "PCL";
// The same names for journal lines that wait to be written, and for one claimed while it is.
inline constexpr std::string_view kJournalLineExtension = "PJL";
inline constexpr std::string_view kClaimedJournalExtension = "PJC";
// Beside the session record: the session runner's heartbeat, the file whose lock it holds while
// the session runs, and the probe that dates the heartbeat where locks cannot be trusted
// (files/heartbeat.h).
inline constexpr std::string_view kHeartbeatFileName = "TARVELIN.HBT";
inline constexpr std::string_view kHeartbeatLockName = "TARVELIN.HBL";
inline constexpr std::string_view kHeartbeatProbeName = "TARVELIN.PRB";
// Beside the session record: the terminal's modes as the session runner found them
// (files/saved_modes.h).
inline constexpr std::string_view kSavedModesFileName = "TARVELIN.TTY";
// Beside the launch files: the chosen drawing's host path (files/launch_files_chosen.h).
inline constexpr std::string_view kChosenFileName = "loadacad.pth";
