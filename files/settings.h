#pragma once
// The configuration file tarvelin.cfg beside the programs, and the settings read from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/settings_value.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

struct Settings {
  std::string configFile;
  std::string loggerProgram;
  std::string tempDir;  // directories end with a backslash
  std::string sessionFile;
  std::string acadDir;
  std::string acadProgram;
  bool securityOn = true;
  std::string userDir;
  std::string userFile;
  std::string scrambleKey;  // the key of the user file's names and passwords
  std::string logDir;
  std::string jobDir;
  std::string jobFile;
  std::string launchPrefix;
  int16_t sortMode = 0;
  std::vector<std::string> drawingExtensions = {".dwg"};  // drawing=, the first for new ones
  int16_t minTime = 0;
  bool journalOn = false;  // journal=on: bookings go into the booking journal as well
  // trustdrive=: the lower-case letters of the drives that the site vouches carry file locks to
  // every workstation, whatever their file system.
  std::string trustedDrives;
};

// The key that the user file is scrambled with when the configuration names none.
inline constexpr std::string_view kDefaultScrambleKey = "kelvasor";
// scramble=: 8 letters, so that a site keeps the key its user file was written with; any other
// value throws a RunError of code kErrSettings.
std::string ScrambleKeySetting(std::string_view configFile, dos::Sharing sharing);

// tarvelin.cfg beside the program at the DOS path programPath ("C:\TOOLS\tarvelin.cfg").
std::string ConfigFileOf(std::string_view programPath);
// The launch batch file that the launcher at programPath writes, in the temporary directory that
// its configuration names; the directory is not created. Throws a RunError of code kErrSettings
// without a configuration.
std::string LaunchBatchFileFor(std::string_view programPath);
// A directory setting that is required and must exist (log, job, the site tool's userid): its
// value, ending with a backslash; a value of up to three characters (c:\) is checked as it stands.
// Throws a RunError of code kErrSettings with the message for a missing key or a missing directory.
std::string ExistingDirectorySetting(std::string_view config, const std::string& configFile,
                                     std::string_view key);

// The running program's DOS path in upper case, or with the case of the host's names; a
// program on no mapped drive throws a RunError of code kErrSettings.
std::string RequireProgramPath();
std::string RequireProgramPathAsNamed();

// The keys that the programs read, in the order the launcher reads them, then the logger's own.
inline constexpr std::string_view kConfigKeys[] = {
    "temp",   "acadexe", "security", "userid",     "scramble", "log",    "job",
    "shroom", "sort",    "drawing",  "trustdrive", "mintime",  "journal"};

// A reading for tarvelin-site check: each problem that would end a program is noted with its
// key, and the reading goes on; the temp directory is not made.
struct SettingsProblem {
  std::string_view key;
  std::string message;  // as the program shows it
  std::string cause;    // the line that the program shows after it; empty when not known
};
struct SettingsCheck {
  std::vector<SettingsProblem> problems;
};
// The programs' readings of the configuration text config, as LoadSettingsFor and
// LoadLoggerSettingsFor make them; with check, problems are noted there instead of thrown.
Settings ReadLauncherSettings(std::string_view programPath, std::string_view config,
                              SettingsCheck* check);
Settings ReadLoggerSettings(std::string_view programPath, std::string_view config,
                            SettingsCheck* check);
// What the programs make of the values of security, sort, mintime and journal, as the lookup
// gives them (with their closing backslash).
bool SecurityOnOf(const std::optional<std::string>& value);
int16_t SortModeOf(const std::optional<std::string>& value);
int16_t MinTimeOf(const std::optional<std::string>& value);
bool JournalOnOf(const std::optional<std::string>& value);

// The launcher's settings and the logger's, for a program at the DOS path programPath.
Settings LoadSettingsFor(std::string_view programPath);
// The logger's reads the configuration through programPath as given: RequireProgramPathAsNamed
// finds it at once.
Settings LoadLoggerSettingsFor(std::string_view programPath);
// The report's one setting, log=, for a program at programPath; temp and the rest are not read.
std::string LoadLogDirectoryFor(std::string_view programPath);
inline Settings LoadSettings() {
  return LoadSettingsFor(RequireProgramPath());
}
inline Settings LoadLoggerSettings() {
  return LoadLoggerSettingsFor(RequireProgramPathAsNamed());
}
