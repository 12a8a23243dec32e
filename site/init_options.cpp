/*
 * Turns the words after init into a checked set of options. The general parser splits the words by
 * the rule table, a second table copies each value to its place, and then the values are checked
 * one by one and against each other. Each refusal raised here is a usage error. A request for help
 * skips the checks, so the other fields are then not to be relied on.
 */
#include "site/init_options.h"

#include <charconv>
#include <utility>

#include "files/settings.h"
#include "files/settings_drawing.h"
#include "files/settings_sort.h"
#include "shared/command_line.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

// A value that holds a line end or another control character would break its line.
bool IsLineText(const std::string& text) {
  // As unsigned char, the bytes of UTF-8 letters lie above 0x7F and pass; as a signed char they
  // would be negative and count as below a space.
  for (unsigned char c : text) {
    if (c < ' ' || c == 0x7F) return false;
  }
  return true;
}

[[noreturn]] void WrongCommandLine(const std::string& text) {
  throw RunError(kErrUsage, text);
}

int ParseMinTime(const std::string& text) {
  int minTime = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minTime);
  // from_chars stops at the first character that is no digit, so the end is compared too: "5m"
  // reads 5 but is refused. Empty text and a number too large for int set the error.
  if (error != std::errc() || end != text.data() + text.size() || minTime < 0 || minTime > 59) {
    WrongCommandLine("--mintime takes a whole number of minutes from 0 to 59");
  }
  return minTime;
}

void CheckOptions(const SiteInitOptions& options) {
  if (!SortModeNamed(options.sort)) WrongCommandLine("--sort takes none, name, date or size");
  if (!IsLineText(options.shroom)) WrongCommandLine("--shroom holds a control character");
  if (!options.cadCommand.empty() && !options.cadProgram.empty()) {
    WrongCommandLine("--cad and --cad-command each name the CAD program: give one");
  }
  if (!IsLineText(options.cadCommand)) WrongCommandLine("--cad-command holds a control character");
  if (!options.drawing.empty()) {
    try {
      // Called only for the exception it throws on a bad list; the result is dropped. The catch
      // keeps the detail but turns the error into a usage error.
      DrawingExtensions("drawing=" + options.drawing, "--drawing");
    } catch (const RunError& error) {
      WrongCommandLine(error.detail);
    }
  }
  for (const std::string* directory : {&options.jobDir, &options.logDir, &options.userDir}) {
    // Only the first three characters are lowered for the comparison: "F:\Jobs" passes and keeps
    // its case, while "f:jobs" fails for want of the backslash.
    std::string drive = LowerCased(directory->substr(0, 3));
    if ((drive != "c:\\" && drive != "f:\\") || !IsLineText(*directory)) {
      WrongCommandLine("the site's directories lie on its drives, from c:\\ or f:\\ on: " +
                       *directory);
    }
  }
}

}  // namespace

SiteInitOptions ParseSiteInit(const std::vector<std::string>& words) {
  static constexpr OptionRule kRules[] = {
      {"force"},
      {"security", "on or off"},
      {"admin", "a name"},
      {"sort", "a mode"},
      {"mintime", "minutes"},
      {"shroom", "a command"},
      {"job", "a directory"},
      {"log", "a directory"},
      {"userid", "a directory"},
      {"cad", "a program"},
      {"journal", "on or off"},
      {"group", "a group"},
      {"owner", "an account"},
      {"readable"},
      {"cad-command", "a command"},
      {"drawing", "extensions"},
      kHelpOption,
  };
  CommandLine line = ParseCommandLine(words, kRules);
  SiteInitOptions options;
  // These three stay text until they are checked below. Their starting values pass those checks
  // and stand for an option that was not given.
  std::string security = "on", minTime = "0", journal = "off";
  // The pointers lead into options and the locals above. A new option that takes a value needs a
  // line here as well as in kRules, or its value is dropped.
  const std::pair<std::string_view, std::string*> values[] = {
      {"security", &security},       {"admin", &options.administrator},
      {"sort", &options.sort},       {"mintime", &minTime},
      {"shroom", &options.shroom},   {"job", &options.jobDir},
      {"log", &options.logDir},      {"userid", &options.userDir},
      {"cad", &options.cadProgram},  {"cad-command", &options.cadCommand},
      {"drawing", &options.drawing}, {"journal", &journal},
      {"group", &options.group},     {"owner", &options.owner},
  };
  for (const GivenOption& given : line.options) {
    options.force |= given.name == "force";
    options.readable |= given.name == "readable";
    options.help |= given.name == "help";
    for (const auto& [name, value] : values) {
      // An option given twice keeps the value that comes later in line.options.
      if (given.name == name) *value = given.value;
    }
  }
  if (options.help) return options;
  if (line.operands.size() != 1) WrongCommandLine("init takes one directory");
  options.directory = line.operands[0];
  if (security != "on" && security != "off") WrongCommandLine("--security takes on or off");
  options.securityOn = security == "on";
  if (journal != "on" && journal != "off") WrongCommandLine("--journal takes on or off");
  options.journalOn = journal == "on";
  if (options.readable && options.group.empty()) {
    WrongCommandLine("--readable opens the job directory of a site with --group");
  }
  if (!options.owner.empty() && options.group.empty()) {
    WrongCommandLine("--owner gives the user file of a site with --group to its administrator");
  }
  // Lowered before CheckOptions looks the mode up, so "Date" is checked and kept as "date".
  options.sort = LowerCased(options.sort);
  options.minTime = ParseMinTime(minTime);
  CheckOptions(options);
  return options;
}
