#pragma once
// The configuration file tarvelin.cfg beside the programs, and the settings read from it.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "util/dos/shared_file.h"

// A configuration problem: not a run-time failure. Each program shows the message on a screen
// cleared to white on blue and ends.
struct SettingsError : std::exception {
  explicit SettingsError(std::string text) : message(std::move(text)) {}
  const char* what() const noexcept override { return message.c_str(); }
  std::string message;
};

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
  int16_t minTime = 0;
  bool journalOn = false;  // journal=on: bookings go into the booking journal as well
};

// The value of the line whose key (the text before its first "=", or the whole line when it has
// none, after the line is lower-cased) is key: everything after that "=", with a closing
// backslash added when it has none; a line that is the key alone gives a lone backslash.
std::optional<std::string> FindConfigValue(std::string_view fileText, std::string_view key);
// The whole file, read through a link if it is one; a missing file throws SettingsError.
// The settings loaders read it once per run and look every key up in that one text. readFrom,
// when given, names the same file with the case that the host's names have, which is found
// without listing a directory; messages name configFile.
std::string ReadConfigText(std::string_view configFile, dos::Sharing sharing,
                           std::string_view readFrom = {});
// One lookup, reading the file for it (for tools that need a single value).
std::optional<std::string> ConfigValue(std::string_view configFile, std::string_view key,
                                       dos::Sharing sharing);

// The key that the user file is scrambled with when the configuration names none.
inline constexpr std::string_view kDefaultScrambleKey = "kelvasor";
// scramble=: 8 letters, so that a site keeps the key its user file was written with; any other
// value throws SettingsError.
std::string ScrambleKeySetting(std::string_view configFile, dos::Sharing sharing);

// tarvelin.cfg beside the program at the DOS path programPath ("C:\TOOLS\tarvelin.cfg").
std::string ConfigFileOf(std::string_view programPath);
// A directory setting that is required and must exist (log, job, the site tool's userid): its
// value, ending with a backslash; a value of up to three characters (c:\) is checked as it stands.
// Throws SettingsError with the message for a missing key or a missing directory.
std::string ExistingDirectorySetting(std::string_view config, const std::string& configFile,
                                     std::string_view key);

// The running program's DOS path in upper case, or with the case of the host's names; a
// program on no mapped drive throws SettingsError.
std::string RequireProgramPath();
std::string RequireProgramPathAsNamed();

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
