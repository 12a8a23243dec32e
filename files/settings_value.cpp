/*
 * Reads the configuration text and finds the values of keys in it. The lookups all go through
 * FindConfigLine, which takes the first matching line. Only the line's key is lower-cased, so
 * callers must pass keys in lower case.
 */
#include "files/settings_value.h"

#include <string>

#include "shared/text_file.h"
#include "util/run_error.h"
#include "util/strings.h"

std::string ConfigKeyOf(std::string_view line) {
  // Blanks are kept: "temp =x" has the key "temp " and does not match "temp".
  std::string key(line.substr(0, line.find('=')));
  LowerCaseInPlace(key);
  return key;
}

std::optional<ConfigLine> FindConfigLine(std::string_view fileText, std::string_view key) {
  int number = 0;
  for (std::string_view text : SplitLines(fileText, fileText.size())) {
    ++number;
    if (ConfigKeyOf(text) != key) continue;
    // A line that is the key alone gives an empty value.
    size_t equals = text.find('=');
    std::string value(equals == std::string_view::npos ? "" : text.substr(equals + 1));
    LowerCaseInPlace(value);
    // File names can then be appended directly to a directory, but plain words carry the backslash
    // too: "on" comes back as "on\", which callers must strip or compare with.
    if (value.empty() || value.back() != '\\') value += '\\';
    return ConfigLine{number, value};
  }
  return std::nullopt;
}

std::optional<std::string> FindConfigValue(std::string_view fileText, std::string_view key) {
  std::optional<ConfigLine> line = FindConfigLine(fileText, key);
  if (!line) return std::nullopt;
  return std::move(line->value);
}

std::string ReadConfigText(std::string_view configFile, dos::Sharing sharing,
                           std::string_view readFrom) {
  try {
    // The site may install the file as a link (packages do).
    return ReadTextFile(readFrom.empty() ? configFile : readFrom, sharing, dos::LastLink::Follow);
  } catch (const RunError& failure) {
    // Only a missing file or path becomes a settings problem; other failures pass through
    // unchanged. The copy keeps the failure's remaining details, while its path names configFile
    // even if readFrom was opened.
    if (failure.code != kErrFileNotFound && failure.code != kErrPathNotFound) throw;
    RunError missing = failure;
    missing.code = kErrSettings;
    missing.detail = "Cannot find " + std::string(configFile);
    missing.path = configFile;
    throw missing;
  }
}

std::optional<std::string> ConfigValue(std::string_view configFile, std::string_view key,
                                       dos::Sharing sharing) {
  return FindConfigValue(ReadConfigText(configFile, sharing), key);
}
