/*
 * Walks the configuration text line by line and reports where the programs would take a line
 * differently from how it reads. Each known key is looked up through FindConfigLine, and its value
 * then goes to TakenAs. Sort and mintime are judged by the functions that the settings readers
 * use, but the on and off rules are restated here, so they must change together with SecurityOnOf
 * and JournalOnOf.
 */
#include "files/settings_check.h"

#include <algorithm>
#include <map>
#include <optional>

#include "files/settings.h"
#include "files/settings_sort.h"
#include "files/settings_value.h"
#include "shared/text_file.h"
#include "util/strings.h"

namespace {

bool IsKnownKey(std::string_view key) {
  return std::find(std::begin(kConfigKeys), std::end(kConfigKeys), key) != std::end(kConfigKeys);
}

std::string Written(std::string_view key, const std::string& value) {
  return std::string(key) + "=" + value;
}

// What a value may be, or that its blanks are part of it, which a reader easily misses.
std::string Hint(const std::string& value, const char* values) {
  // A blank at either end, as in "security= off", explains the mismatch better than the list of
  // allowed words, so it takes precedence.
  bool blank = !value.empty() && (value.front() == ' ' || value.back() == ' ');
  return std::string(" (") + (blank ? "the blanks are part of the value" : values) + ")";
}

bool IsWholeNumber(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the programs take a value for, when that is not what it says; empty when it is.
std::string TakenAs(std::string_view key, const std::string& lookedUp) {
  // The lookup guarantees a closing backslash, so there is always one character to remove.
  std::string value = lookedUp.substr(0, lookedUp.size() - 1);
  std::string said = Written(key, value);
  if (key == "security" && value != "on" && value != "off") {
    return said + " is taken as on" + Hint(value, "on or off");
  }
  if (key == "journal" && value != "on" && value != "off") {
    return said + " is taken as off" + Hint(value, "on or off");
  }
  if (key == "sort" && !SortModeNamed(value)) {
    return said + " is taken as none" + Hint(value, "none, name, date or size");
  }
  if (key == "mintime") {
    int16_t minutes = MinTimeOf(lookedUp);
    std::string taken = said + " is taken as " + std::to_string(minutes);
    if (!IsWholeNumber(value)) return taken + Hint(value, "a whole number of minutes");
    if (value.starts_with('-')) return said + " books every session, as 0 does";
    // Leading zeros are no difference: "007" becomes "7" and matches, and "000" keeps its last
    // digit. "90" differs from the capped 59 and is reported. Comparing as text avoids converting
    // a long number here.
    std::string digits = value.substr(std::min(value.find_first_not_of('0'), value.size() - 1));
    if (digits != std::to_string(minutes)) {
      return taken + (minutes == 59 ? ": sessions under 59 minutes are not booked" : "");
    }
  }
  return "";
}

}  // namespace

std::vector<ConfigWarning> ConfigTextWarnings(std::string_view config) {
  std::vector<ConfigWarning> warnings;
  std::map<std::string, int> firstLines;
  int number = 0;
  for (std::string_view line : SplitLines(config, config.size())) {
    ++number;
    std::string key = ConfigKeyOf(line);
    bool known = IsKnownKey(key);
    // A line without "=" still counts when it is a bare known key such as "temp", because the
    // lookup accepts it too.
    if (line.starts_with('#') || (line.find('=') == std::string_view::npos && !known)) continue;
    if (!known) {
      warnings.push_back({number, "unknown key '" + key + "': no program reads this line"});
      continue;
    }
    auto [first, isFirst] = firstLines.try_emplace(key, number);
    if (!isFirst) {
      warnings.push_back({number, key + "= again: the programs take the value of line " +
                                      std::to_string(first->second)});
      continue;
    }
    // The lookup cannot come back empty: repeats have been skipped, so it finds this very line.
    std::string value = FindConfigLine(config, key)->value;
    if (value == "\\") {
      warnings.push_back({number, key + " has no value: the programs take it as \\"});
      continue;
    }
    std::string taken = TakenAs(key, value);
    if (!taken.empty()) warnings.push_back({number, taken});
  }
  return warnings;
}
