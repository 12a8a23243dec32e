/*
 * Finds tarvelin.cfg in the program's own directory and fills a Settings from it, in one loader
 * for the launcher and one for the logger, each with its own sharing mode. Values come from
 * ConfigValue with a closing backslash, which the helpers strip, keep as a separator or include in
 * the text they compare with. The first setting that is missing though required, or wrong, throws
 * SettingsError, so the order of the lookups decides which problem is reported. Fields that a
 * loader does not read keep their defaults.
 */
#include "shared/settings.h"

#include <algorithm>
#include <cstdlib>

#include "util/dos/dos_fs.h"
#include "util/file_services.h"
#include "util/strings.h"

namespace {

constexpr dos::Sharing kLauncherSharing = dos::Sharing::DenyWrite;
constexpr dos::Sharing kLoggerSharing = dos::Sharing::Compatibility;

// Drive and directory of the program, "C:\TOOLS"; a program in a root directory gives "C:", so
// that the names joined to it carry one backslash.
std::string ProgramDirectory(std::string_view programPath) {
  FileSpecParts parts = PARSEFSP(programPath);
  std::string directory = parts.drive + ":";
  if (parts.directory != "\\") directory += parts.directory;
  return directory;
}

std::string MissingKeyMessage(std::string_view key, std::string_view configFile) {
  return "Cannot find " + std::string(key) + "= setting within " + std::string(configFile);
}

// The temp directory, created when it does not exist; the program's own directory when the key
// is missing.
std::string TempDirectory(const std::string& configFile, const std::string& programDirectory,
                          dos::Sharing sharing) {
  std::optional<std::string> value = ConfigValue(configFile, "temp", sharing);
  if (!value) return programDirectory + "\\";
  // temp=c:\tmp arrives as c:\tmp\, is checked and created as c:\tmp, and gets its backslash back
  // on return.
  std::string directory = value->substr(0, value->size() - 1);
  if (!DirectoryExists(directory)) dos::MakeDirectory(directory);
  return directory + "\\";
}

// log and job: required, and the directory must exist. A value of up to three characters
// (c:\) is checked as it stands.
std::string ExistingDirectory(const std::string& configFile, std::string_view key,
                              dos::Sharing sharing) {
  std::optional<std::string> value = ConfigValue(configFile, key, sharing);
  if (!value) throw SettingsError(MissingKeyMessage(key, configFile));
  std::string directory = value->size() > 3 ? value->substr(0, value->size() - 1) : *value;
  if (!DirectoryExists(directory)) throw SettingsError("Cannot find subdirectory " + directory);
  return *value;
}

// A directory that must hold the given file, as acadexe and userid name them.
std::string DirectoryHolding(const std::string& configFile, std::string_view key,
                             std::string_view fileName) {
  std::optional<std::string> value = ConfigValue(configFile, key, kLauncherSharing);
  if (!value) throw SettingsError(MissingKeyMessage(key, configFile));
  if (!FileExists(*value + std::string(fileName))) {
    throw SettingsError("Cannot find " + *value + std::string(fileName));
  }
  return *value;
}

// The program named by shroom runs AutoCAD: the lookup's closing backslash becomes the
// separator, so that a program given with its directory keeps its path.
std::string LaunchPrefix(std::string value) {
  // shroom=shroom gives "shroom -q "; a value that already holds -q gets just the blank, so the
  // switch is not given twice.
  std::string separator = SSRCH("-q", value) ? " " : " -q ";
  value.pop_back();
  return value + separator;
}

int16_t SortMode(const std::optional<std::string>& value) {
  constexpr std::string_view kModes[] = {"none\\", "name\\", "date\\", "size\\"};
  // The index is the mode, so date gives 2 and the order of kModes must not change. A missing or
  // unknown value gives 0, the same as none.
  for (int16_t mode = 0; mode < 4; ++mode) {
    if (value == kModes[mode]) return mode;
  }
  return 0;
}

std::string HostDirectoryOfProgram() {
  std::string program = dos::ProgramHostPath();
  if (program.empty()) return "(unknown)";
  // /srv/cad/a.exe gives /srv/cad; for a program directly in / the slash is at 0, and the minimum
  // length of 1 keeps it.
  return program.substr(0, std::max<size_t>(program.rfind('/'), 1));
}

}  // namespace

std::string ScrambleKeySetting(std::string_view configFile, dos::Sharing sharing) {
  std::optional<std::string> value = ConfigValue(configFile, "scramble", sharing);
  if (!value) return std::string(kDefaultScrambleKey);
  // The backslash comes off first, or a correct key would count as 9 characters. Only a to z pass
  // the test below, so digits and capitals are refused.
  std::string key = value->substr(0, value->size() - 1);
  bool letters = std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  if (key.size() != 8 || !letters) {
    throw SettingsError("Invalid scramble= setting within " + std::string(configFile) +
                        ": 8 letters expected");
  }
  return key;
}

std::string RequireProgramPath() {
  std::string path = ProgramPath();
  if (!path.empty()) return path;
  const char* drives = std::getenv("TARVELIN_DRIVES");
  throw SettingsError("Cannot find a drive for " + HostDirectoryOfProgram() +
                      ": TARVELIN_DRIVES (" + (drives ? drives : "") +
                      ") maps no drive to the program's directory");
}

Settings LoadSettingsFor(std::string_view programPath) {
  Settings settings;
  std::string programDirectory = ProgramDirectory(programPath);
  settings.configFile = programDirectory + "\\tarvelin.cfg";
  settings.loggerProgram = programDirectory + "\\KORVASH.EXE";
  // A reference into settings, not a copy: configFile must not change before the last lookup.
  const std::string& config = settings.configFile;
  // Done before the other keys are checked, so a newly made temp directory stays behind even when
  // a later key throws.
  settings.tempDir = TempDirectory(config, programDirectory, kLauncherSharing);

  settings.acadDir = DirectoryHolding(config, "acadexe", "acad.exe");
  settings.acadProgram = settings.acadDir + "acad.exe";

  // Only off turns security off: a missing key or a misspelt value leaves it on. When it is off,
  // userid and scramble are not looked up and their fields stay empty.
  settings.securityOn = ConfigValue(config, "security", kLauncherSharing) != "off\\";
  if (settings.securityOn) {
    settings.userDir = DirectoryHolding(config, "userid", "tarvelin.uid");
    settings.userFile = settings.userDir + "tarvelin.uid";
    settings.scrambleKey = ScrambleKeySetting(config, kLauncherSharing);
  }

  settings.logDir = ExistingDirectory(config, "log", kLauncherSharing);
  settings.jobDir = ExistingDirectory(config, "job", kLauncherSharing);
  settings.jobFile = settings.jobDir + "tarvelin.job";

  std::optional<std::string> shroom = ConfigValue(config, "shroom", kLauncherSharing);
  if (shroom) settings.launchPrefix = LaunchPrefix(*shroom);
  settings.sortMode = SortMode(ConfigValue(config, "sort", kLauncherSharing));
  return settings;
}

Settings LoadLoggerSettingsFor(std::string_view programPath) {
  Settings settings;
  std::string programDirectory = ProgramDirectory(programPath);
  settings.configFile = programDirectory + "\\tarvelin.cfg";
  const std::string& config = settings.configFile;
  settings.tempDir = TempDirectory(config, programDirectory, kLoggerSharing);
  settings.sessionFile = settings.tempDir + "TARVELIN.TMP";
  settings.logDir = ExistingDirectory(config, "log", kLoggerSharing);

  std::optional<std::string> minTime = ConfigValue(config, "mintime", kLoggerSharing);
  // This is an upper bound only: 75 becomes 59, and a missing key leaves 0.
  if (minTime) settings.minTime = std::min<int16_t>(TextToInt(*minTime), 59);
  // Unlike security, a missing key means off here.
  settings.journalOn = ConfigValue(config, "journal", kLoggerSharing) == "on\\";
  return settings;
}
