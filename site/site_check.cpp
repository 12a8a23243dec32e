/*
 * Reads a site's configuration through the launcher's and the logger's own readers and reports the
 * values they end up with, along with what is odd about them. CheckCommand and CheckLaidOutSite
 * both find the DOS path of the launcher and pass it to CheckConfig, which gathers warnings from
 * the text, then from the two readings, then from the disk. Warnings go to stderr and values to
 * stdout, so the two can be redirected apart. The right drives must be in force before CheckConfig
 * runs, because it maps DOS paths to host paths.
 */
#include "site/site_check.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>

#include "files/settings.h"
#include "files/settings_check.h"
#include "files/settings_sort.h"
#include "files/settings_value.h"
#include "shared/command_line.h"
#include "site/site_check_files.h"
#include "site/site_layout.h"
#include "util/dos/dos_state.h"
#include "util/dos/paths.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCheckUsage =
    "Usage: tarvelin-site check [DIR]\n"
    "Reads the tarvelin.cfg of the site laid out in DIR (default: the one beside this program)\n"
    "as the programs read it, prints each setting as they take it and warns of what works\n"
    "otherwise than it reads. Status 0 clean, 1 with warnings.\n";

[[noreturn]] void NoSite(const std::string& text) {
  throw RunError(kErrUsage, text);
}

std::string OrNone(const std::string& text, const char* none = "(none)") {
  return text.empty() ? none : text;
}

// Drops the first character of each extension, its dot, so .dwg and .dxf give dwg,dxf. No entry
// may be empty, since substr(1) throws on an empty string.
std::string ExtensionsText(const std::vector<std::string>& extensions) {
  std::string text;
  for (const std::string& extension : extensions)
    text += (text.empty() ? "" : ",") + extension.substr(1);
  return text;
}

// Each setting as the programs take it, in the file's own form.
std::string ValuesText(const Settings& launcher, const Settings& logger) {
  std::string sort = LowerCased(SortModeTitle(launcher.sortMode));
  std::string text = "temp=" + launcher.tempDir + "\n" + "acadexe=" + OrNone(launcher.acadDir) +
                     "\n" + "security=" + (launcher.securityOn ? "on" : "off") + "\n";
  if (launcher.securityOn) {
    // Tells only which kind of key is in force; the key itself is not printed.
    std::string key = launcher.scrambleKey.empty()                  ? "(none)"
                      : launcher.scrambleKey == kDefaultScrambleKey ? "(the default key)"
                                                                    : "(its own key)";
    text += "userid=" + OrNone(launcher.userDir) + "\n" + "scramble=" + key + "\n";
  }
  // Only mintime and journal come from the logger's reading; the other values are the launcher's.
  text += "log=" + OrNone(launcher.logDir) + "\n" + "job=" + OrNone(launcher.jobDir) + "\n" +
          "shroom=" + OrNone(launcher.launchPrefix, "(none: the CAD program starts directly)") +
          "\n" + "sort=" + sort + "\n" + "drawing=" + ExtensionsText(launcher.drawingExtensions) +
          "\n" + "trustdrive=" + OrNone(launcher.trustedDrives) + "\n" +
          "mintime=" + std::to_string(logger.minTime) + "\n" +
          "journal=" + (logger.journalOn ? "on" : "off") + "\n";
  return text;
}

struct CheckResult {
  std::vector<std::string> warnings;  // "file:line: text"
  std::string values;
};

CheckResult CheckConfig(const std::string& programPath) {
  std::string configFile = ConfigFileOf(programPath);
  std::string hostFile = dos::ToHostPath(configFile);
  std::string config;
  try {
    config = ReadConfigText(configFile, dos::Sharing::DenyWrite);
  } catch (const RunError& failure) {
    // A configuration that cannot be read leaves nothing to check, so it ends as a usage error
    // instead of a warning. The host path is added because the user may not know the DOS one.
    NoSite(failure.detail + " (" + hostFile + ")");
  }
  CheckResult result;
  auto warn = [&](int line, const std::string& text) {
    result.warnings.push_back(hostFile + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
                              text);
  };
  for (const ConfigWarning& warning : ConfigTextWarnings(config)) warn(warning.line, warning.text);

  // Both readings report into the same object, so a setting that both of them read can bring the
  // same problem twice.
  SettingsCheck check;
  Settings launcher = ReadLauncherSettings(programPath, config, &check);
  Settings logger = ReadLoggerSettings(programPath, config, &check);
  std::vector<std::string> said;
  for (const SettingsProblem& problem : check.problems) {
    // Compares the message alone, so the first cause found for a message is the one shown.
    if (std::find(said.begin(), said.end(), problem.message) != said.end()) continue;
    said.push_back(problem.message);
    // A problem can concern a setting that the file does not hold; the warning then names the file
    // without a line.
    std::optional<ConfigLine> line = FindConfigLine(config, problem.key);
    warn(line ? line->number : 0,
         problem.message + (problem.cause.empty() ? "" : ": " + problem.cause));
  }
  for (const SiteFileWarning& warning : SiteFileWarnings(launcher)) {
    std::optional<ConfigLine> line = FindConfigLine(config, warning.key);
    warn(line ? line->number : 0, warning.text);
  }
  result.values = "# " + hostFile + " (" + configFile + ") as the programs take it\n" +
                  ValuesText(launcher, logger) + "# shared directories written by " +
                  SiteWriters(launcher) + "\n";
  return result;
}

void PrintWarnings(const CheckResult& result) {
  for (const std::string& warning : result.warnings) {
    std::cerr << "tarvelin-site: " << warning << "\n";
  }
}

std::string CountText(size_t warnings) {
  return warnings == 0   ? "no warnings"
         : warnings == 1 ? "1 warning"
                         : std::to_string(warnings) + " warnings";
}

// The DOS path of the launcher of the site laid out in root, on the site's own drives.
std::string SiteLauncher(const fs::path& root) {
  if (!fs::is_regular_file(root / "drives"))
    NoSite(root.string() + " holds no site (no drives file)");
  // Only the first line of the drives file is taken as the drive map.
  std::ifstream in(root / "drives");
  std::string drives;
  std::getline(in, drives);
  // Replaces the drive map of the whole process, not just of this call. It must come before
  // ReloadState, and that before FromHostPath, or the launcher would be looked up on the caller's
  // drives.
  setenv("TARVELIN_DRIVES", drives.c_str(), 1);
  unsetenv("TARVELIN_DOS_STATE");
  dos::ReloadState();
  fs::path launcher = SiteProgramDir(fs::absolute(root).lexically_normal()) / "tarvelin";
  std::optional<std::string> path = dos::FromHostPath(launcher.string());
  if (!path)
    NoSite(root.string() + " holds no site: its drives (" + drives + ") do not reach " +
           launcher.string());
  return *path;
}

}  // namespace

int CheckCommand(const std::vector<std::string>& words) {
  static constexpr OptionRule kRules[] = {kHelpOption};
  CommandLine line = ParseCommandLine(words, kRules);
  // Help is the only option in the rules, so an option that got through the parser can be no
  // other.
  if (!line.options.empty()) {
    std::cout << kCheckUsage;
    return 0;
  }
  if (line.operands.size() > 1) NoSite("unexpected operand '" + line.operands[1] + "'");
  std::string program =
      line.operands.empty() ? RequireProgramPath() : SiteLauncher(line.operands[0]);
  CheckResult result = CheckConfig(program);
  PrintWarnings(result);
  std::cout << result.values << "# " << CountText(result.warnings.size()) << "\n";
  return result.warnings.empty() ? 0 : 1;
}

// Maps the launcher on the drives already in force, which InitSite has set through UseSiteDrives,
// and so does not read the drives file again.
size_t CheckLaidOutSite(const fs::path& root) {
  std::optional<std::string> program =
      dos::FromHostPath((SiteProgramDir(root) / "tarvelin").string());
  CheckResult result = CheckConfig(program.value_or(""));
  PrintWarnings(result);
  std::cout << "Checked the site (tarvelin-site check " << root.string()
            << "): " << CountText(result.warnings.size()) << ".\n";
  return result.warnings.size();
}
