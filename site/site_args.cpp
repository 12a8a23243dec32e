#include "site/site_args.h"

#include <filesystem>
#include <iostream>

#include "shared/settings.h"
#include "util/dos/paths.h"

std::optional<SiteArgs> ParseSiteArgs(const std::vector<std::string>& words) {
  SiteArgs args;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--force") {
      args.force = true;
    } else if (word == "--config" && i + 1 < words.size()) {
      args.configHostPath = words[++i];
    } else if (word.starts_with("--config=")) {
      args.configHostPath = word.substr(9);
    } else if (word.starts_with("--")) {
      std::cerr << "tarvelin-site: "
                << (word == "--config" ? "--config needs a file" : "unknown option " + word)
                << "\n";
      return std::nullopt;
    } else {
      args.operands.push_back(word);
    }
  }
  return args;
}

std::string SiteConfigFile(const SiteArgs& args) {
  if (args.configHostPath.empty()) {
    return ConfigFileOf(RequireProgramPath());
  }
  std::string host = std::filesystem::absolute(args.configHostPath).lexically_normal().string();
  std::optional<std::string> dosPath = dos::FromHostPath(host);
  if (!dosPath) {
    throw SettingsError("Cannot find a drive for " + host + " in TARVELIN_DRIVES");
  }
  return *dosPath;
}
