#include "site/init_options.h"

#include <charconv>

#include "shared/sort_mode.h"
#include "site/site_message.h"
#include "util/strings.h"

namespace {

// A value that holds a line end or another control character would break its line.
bool IsLineText(const std::string& text) {
  for (unsigned char c : text) {
    if (c < ' ' || c == 0x7F) return false;
  }
  return true;
}

bool TakeValue(const std::vector<std::string>& words, size_t& i, std::string& value) {
  if (i + 1 >= words.size()) {
    Complain(words[i] + " needs a value");
    return false;
  }
  value = words[++i];
  return true;
}

bool ParseMinTime(const std::string& text, int& minTime) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minTime);
  if (error == std::errc() && end == text.data() + text.size() && minTime >= 0 && minTime <= 59) {
    return true;
  }
  Complain("--mintime takes a whole number of minutes from 0 to 59");
  return false;
}

bool CheckOptions(const SiteInitOptions& options) {
  if (!SortModeNamed(options.sort)) {
    Complain("--sort takes none, name, date or size");
    return false;
  }
  if (!IsLineText(options.shroom)) {
    Complain("--shroom holds a control character");
    return false;
  }
  for (const std::string* directory : {&options.jobDir, &options.logDir, &options.userDir}) {
    std::string drive = LowerCased(directory->substr(0, 3));
    if ((drive != "c:\\" && drive != "f:\\") || !IsLineText(*directory)) {
      Complain("the site's directories lie on its drives, from c:\\ or f:\\ on: " + *directory);
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SiteInitOptions> ParseSiteInit(const std::vector<std::string>& words) {
  SiteInitOptions options;
  std::vector<std::string> operands;
  std::string security = "on", minTime = "0", journal = "off";
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    bool ok = true;
    if (word == "--force") {
      options.force = true;
    } else if (word == "--security") {
      ok = TakeValue(words, i, security);
    } else if (word == "--admin") {
      ok = TakeValue(words, i, options.administrator);
    } else if (word == "--sort") {
      ok = TakeValue(words, i, options.sort);
    } else if (word == "--mintime") {
      ok = TakeValue(words, i, minTime);
    } else if (word == "--shroom") {
      ok = TakeValue(words, i, options.shroom);
    } else if (word == "--job") {
      ok = TakeValue(words, i, options.jobDir);
    } else if (word == "--log") {
      ok = TakeValue(words, i, options.logDir);
    } else if (word == "--userid") {
      ok = TakeValue(words, i, options.userDir);
    } else if (word == "--cad") {
      ok = TakeValue(words, i, options.cadProgram);
    } else if (word == "--journal") {
      ok = TakeValue(words, i, journal);
    } else if (word == "--group") {
      ok = TakeValue(words, i, options.group);
    } else if (word == "--readable") {
      options.readable = true;
    } else if (word.starts_with("--")) {
      Complain("unknown option " + word);
      ok = false;
    } else {
      operands.push_back(word);
    }
    if (!ok) return std::nullopt;
  }
  if (operands.size() != 1) {
    Complain("init takes one directory");
    return std::nullopt;
  }
  options.directory = operands[0];
  if (security != "on" && security != "off") {
    Complain("--security takes on or off");
    return std::nullopt;
  }
  options.securityOn = security == "on";
  if (journal != "on" && journal != "off") {
    Complain("--journal takes on or off");
    return std::nullopt;
  }
  options.journalOn = journal == "on";
  if (options.readable && options.group.empty()) {
    Complain("--readable opens the job directory of a site with --group");
    return std::nullopt;
  }
  options.sort = LowerCased(options.sort);
  if (!ParseMinTime(minTime, options.minTime) || !CheckOptions(options)) return std::nullopt;
  return options;
}
