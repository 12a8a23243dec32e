#pragma once
// The configuration file's text and the values of its keys.
#include <optional>
#include <string>
#include <string_view>

#include "util/dos/shared_file.h"
#include "util/run_error.h"

// A configuration problem is no run-time failure: it throws RunError(kErrSettings, message), and
// each program shows the message on a screen cleared to white on blue and ends.

// The value of the line whose key (the text before its first "=", or the whole line when it has
// none, after the line is lower-cased) is key: everything after that "=", with a closing
// backslash added when it has none; a line that is the key alone gives a lone backslash.
std::optional<std::string> FindConfigValue(std::string_view fileText, std::string_view key);
// The same value with the number of its line (from 1).
struct ConfigLine {
  int number;
  std::string value;
};
std::optional<ConfigLine> FindConfigLine(std::string_view fileText, std::string_view key);
// The key of one line as the lookup sees it: lower case, the text before the first "=", or the
// whole line when it has none.
std::string ConfigKeyOf(std::string_view line);
// The whole file, read through a link if it is one; a missing file throws a RunError of code
// kErrSettings. The settings loaders read it once per run and look every key up in that one text.
// readFrom, when given, names the same file with the case that the host's names have, which is
// found without listing a directory; messages name configFile.
std::string ReadConfigText(std::string_view configFile, dos::Sharing sharing,
                           std::string_view readFrom = {});
// One lookup, reading the file for it (for tools that need a single value).
std::optional<std::string> ConfigValue(std::string_view configFile, std::string_view key,
                                       dos::Sharing sharing);
