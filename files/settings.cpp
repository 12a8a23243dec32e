#include "files/settings.h"

#include <algorithm>
#include <cstdlib>

#include "files/file_names.h"
#include "files/settings_drawing.h"
#include "files/settings_sort.h"
#include "files/settings_value.h"
#include "shared/failure_message.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_names.h"
#include "util/dos/failure_cause.h"
#include "util/dos/paths.h"
#include "util/file_services.h"
#include "util/file_spec.h"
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

// A file or directory that the settings name and that cannot be found, with the cause: a
// drive not mapped, a directory the account may not search, or nothing there.
[[noreturn]] void ThrowCannotFind(const std::string& message, std::string_view dosPath) {
  RunError failure(kErrSettings, message);
  dos::ExplainMissing(failure, dosPath);
  throw failure;
}

std::string MissingKeyMessage(std::string_view key, std::string_view configFile) {
  return "Cannot find " + std::string(key) + "= setting within " + std::string(configFile);
}

// The temp directory named by the configuration, ending with a backslash; the program's own
// directory when the key is missing.
std::string TempDirectoryIn(std::string_view config, const std::string& programDirectory) {
  std::optional<std::string> value = FindConfigValue(config, "temp");
  return value ? *value : programDirectory + "\\";
}

// The same, created when it does not exist.
std::string TempDirectory(std::string_view config, const std::string& programDirectory) {
  std::string directory = TempDirectoryIn(config, programDirectory);
  std::string withoutEnd = directory.substr(0, directory.size() - 1);
  if (!DirectoryExists(withoutEnd)) dos::MakeDirectory(withoutEnd);
  return directory;
}

// A directory that must hold the given file, as acadexe and userid name them.
std::string DirectoryHolding(std::string_view config, const std::string& configFile,
                             std::string_view key, std::string_view fileName) {
  std::optional<std::string> value = FindConfigValue(config, key);
  if (!value) throw RunError(kErrSettings, MissingKeyMessage(key, configFile));
  std::string file = *value + std::string(fileName);
  if (!FileExists(file)) ThrowCannotFind("Cannot find " + file, file);
  return *value;
}

// The program named by shroom runs AutoCAD: the lookup's closing backslash becomes the
// separator, so that a program given with its directory keeps its path.
std::string LaunchPrefix(std::string value) {
  std::string separator = SSRCH("-q", value) ? " " : " -q ";
  value.pop_back();
  return value + separator;
}

std::string HostDirectoryOfProgram() {
  std::string program = dos::ProgramHostPath();
  if (program.empty()) return "(unknown)";
  return dos::HostParentOf(program);
}

// The scramble key as the configuration text holds it.
std::string ScrambleKeyIn(std::string_view config, std::string_view configFile) {
  std::optional<std::string> value = FindConfigValue(config, "scramble");
  if (!value) return std::string(kDefaultScrambleKey);
  std::string key = value->substr(0, value->size() - 1);
  bool letters = std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  if (key.size() != 8 || !letters) {
    throw RunError(kErrSettings, "Invalid scramble= setting within " + std::string(configFile) +
                                     ": 8 letters expected");
  }
  return key;
}

// trustdrive= names drives by their letters ("f", "f:" or "f, g"); a path or anything else is
// refused, so that a site never thinks it vouched for a drive that it did not.
std::string TrustedDrives(std::string_view config, std::string_view configFile) {
  std::optional<std::string> value = FindConfigValue(config, "trustdrive");
  if (!value) return {};
  std::string letters;
  for (char c : std::string_view(*value).substr(0, value->size() - 1)) {
    if (c >= 'a' && c <= 'z') {
      letters += c;
    } else if (c != ',' && c != ' ' && c != ':') {
      throw RunError(kErrSettings, "Invalid trustdrive= setting within " + std::string(configFile) +
                                       ": drive letters expected");
    }
  }
  return letters;
}

// The program's DOS path, which must be on a drive.
std::string Required(std::string path) {
  if (!path.empty()) return path;
  const char* drives = std::getenv("TARVELIN_DRIVES");
  throw RunError(kErrSettings, "Cannot find a drive for " + HostDirectoryOfProgram() +
                                   ": TARVELIN_DRIVES (" + (drives ? drives : "") +
                                   ") maps no drive to the program's directory");
}

// One step of a reading: a program ends at its problem, the check notes it and reads on.
template <typename Step>
void Read(SettingsCheck* check, std::string_view key, Step step) {
  if (check == nullptr) return step();
  try {
    step();
  } catch (const RunError& failure) {
    if (failure.code != kErrSettings) throw;
    check->problems.push_back({key, failure.detail, FailureCause(failure)});
  }
}

}  // namespace

// The value as the lookup gives it, with its closing backslash; any other value sorts nothing.
int16_t SortModeOf(const std::optional<std::string>& value) {
  if (!value) return kSortNone;
  return SortModeNamed(std::string_view(*value).substr(0, value->size() - 1)).value_or(kSortNone);
}

bool SecurityOnOf(const std::optional<std::string>& value) {
  return value != "off\\";
}

int16_t MinTimeOf(const std::optional<std::string>& value) {
  return value ? std::min<int16_t>(TextToInt(*value), 59) : 0;
}

bool JournalOnOf(const std::optional<std::string>& value) {
  return value == "on\\";
}

std::string ExistingDirectorySetting(std::string_view config, const std::string& configFile,
                                     std::string_view key) {
  std::optional<std::string> value = FindConfigValue(config, key);
  if (!value) throw RunError(kErrSettings, MissingKeyMessage(key, configFile));
  std::string directory = value->size() > 3 ? value->substr(0, value->size() - 1) : *value;
  if (!DirectoryExists(directory))
    ThrowCannotFind("Cannot find subdirectory " + directory, directory);
  return *value;
}

std::string ConfigFileOf(std::string_view programPath) {
  return ProgramDirectory(programPath) + "\\" + std::string(kConfigFileName);
}

std::string LaunchBatchFileFor(std::string_view programPath) {
  std::string config = ReadConfigText(ConfigFileOf(programPath), kLauncherSharing);
  return TempDirectoryIn(config, ProgramDirectory(programPath)) + std::string(kBatchFileName);
}

std::string ScrambleKeySetting(std::string_view configFile, dos::Sharing sharing) {
  return ScrambleKeyIn(ReadConfigText(configFile, sharing), configFile);
}

std::string RequireProgramPath() {
  return Required(ProgramPath());
}

std::string RequireProgramPathAsNamed() {
  return Required(ProgramPathAsNamed());
}

Settings ReadLauncherSettings(std::string_view programPath, std::string_view config,
                              SettingsCheck* check) {
  Settings settings;
  std::string programDirectory = ProgramDirectory(programPath);
  settings.configFile = ConfigFileOf(programPath);
  settings.loggerProgram = programDirectory + "\\" + std::string(kLoggerProgramName);
  const std::string& file = settings.configFile;
  settings.tempDir =
      check ? TempDirectoryIn(config, programDirectory) : TempDirectory(config, programDirectory);

  Read(check, "acadexe", [&] {
    settings.acadDir = DirectoryHolding(config, file, "acadexe", kCadProgramName);
    settings.acadProgram = settings.acadDir + std::string(kCadProgramName);
  });

  settings.securityOn = SecurityOnOf(FindConfigValue(config, "security"));
  if (settings.securityOn) {
    Read(check, "userid", [&] {
      settings.userDir = DirectoryHolding(config, file, "userid", kUserFileName);
      settings.userFile = settings.userDir + std::string(kUserFileName);
    });
    Read(check, "scramble", [&] { settings.scrambleKey = ScrambleKeyIn(config, file); });
  }

  Read(check, "log", [&] { settings.logDir = ExistingDirectorySetting(config, file, "log"); });
  Read(check, "job", [&] {
    settings.jobDir = ExistingDirectorySetting(config, file, "job");
    settings.jobFile = settings.jobDir + std::string(kJobFileName);
  });

  std::optional<std::string> shroom = FindConfigValue(config, "shroom");
  if (shroom) settings.launchPrefix = LaunchPrefix(*shroom);
  settings.sortMode = SortModeOf(FindConfigValue(config, "sort"));
  Read(check, "drawing", [&] { settings.drawingExtensions = DrawingExtensions(config, file); });
  Read(check, "trustdrive", [&] { settings.trustedDrives = TrustedDrives(config, file); });
  return settings;
}

Settings ReadLoggerSettings(std::string_view programPath, std::string_view config,
                            SettingsCheck* check) {
  Settings settings;
  std::string upperPath = UpperAscii(programPath);
  std::string programDirectory = ProgramDirectory(upperPath);
  settings.configFile = ConfigFileOf(upperPath);
  settings.tempDir =
      check ? TempDirectoryIn(config, programDirectory) : TempDirectory(config, programDirectory);
  settings.sessionFile = settings.tempDir + std::string(kSessionFileName);
  Read(check, "log",
       [&] { settings.logDir = ExistingDirectorySetting(config, settings.configFile, "log"); });
  settings.minTime = MinTimeOf(FindConfigValue(config, "mintime"));
  settings.journalOn = JournalOnOf(FindConfigValue(config, "journal"));
  Read(check, "trustdrive",
       [&] { settings.trustedDrives = TrustedDrives(config, settings.configFile); });
  return settings;
}

Settings LoadSettingsFor(std::string_view programPath) {
  std::string config = ReadConfigText(ConfigFileOf(programPath), kLauncherSharing);
  return ReadLauncherSettings(programPath, config, nullptr);
}

Settings LoadLoggerSettingsFor(std::string_view programPath) {
  std::string upperPath = UpperAscii(programPath);
  std::string config =
      ReadConfigText(ConfigFileOf(upperPath), kLoggerSharing, ConfigFileOf(programPath));
  return ReadLoggerSettings(programPath, config, nullptr);
}

std::string LoadLogDirectoryFor(std::string_view programPath) {
  std::string upperPath = UpperAscii(programPath);
  std::string configFile = ConfigFileOf(upperPath);
  std::string config = ReadConfigText(configFile, kLoggerSharing, ConfigFileOf(programPath));
  return ExistingDirectorySetting(config, configFile, "log");
}
