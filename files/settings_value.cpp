#include "files/settings_value.h"

#include <string>

#include "shared/text_file.h"
#include "util/run_error.h"
#include "util/strings.h"

std::optional<std::string> FindConfigValue(std::string_view fileText, std::string_view key) {
  for (std::string_view text : SplitLines(fileText, fileText.size())) {
    std::string line(text);
    LowerCaseInPlace(line);
    // The key is the text before the first "=", or the whole line when it has none; such a
    // line gives an empty value.
    size_t equals = line.find('=');
    if (std::string_view(line).substr(0, equals) != key) continue;
    std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
    if (value.empty() || value.back() != '\\') value += '\\';
    return value;
  }
  return std::nullopt;
}

std::string ReadConfigText(std::string_view configFile, dos::Sharing sharing,
                           std::string_view readFrom) {
  try {
    // The site may install the file as a link (packages do).
    return ReadTextFile(readFrom.empty() ? configFile : readFrom, sharing, dos::LastLink::Follow);
  } catch (const RunError& failure) {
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
