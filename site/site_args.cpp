/*
 * Parses the words of tarvelin-site and settles which configuration file a command works on, taken
 * as a host path and given back as a DOS path.
 */
#include "site/site_args.h"

#include <filesystem>

#include "files/settings.h"
#include "shared/command_line.h"
#include "util/dos/paths.h"

SiteArgs ParseSiteArgs(const std::vector<std::string>& words) {
  static constexpr OptionRule kRules[] = {{"config", "a file"}, {"force"}, kHelpOption};
  CommandLine line = ParseCommandLine(words, kRules);
  SiteArgs args;
  args.operands = std::move(line.operands);
  for (const GivenOption& given : line.options) {
    // The last --config wins, while force and help stay true once seen.
    if (given.name == "config") args.configHostPath = given.value;
    args.force |= given.name == "force";
    args.help |= given.name == "help";
  }
  return args;
}

std::string SiteConfigFile(const SiteArgs& args) {
  if (args.configHostPath.empty()) {
    return ConfigFileOf(RequireProgramPath());
  }
  // A relative path counts from the current directory: in /srv/a, ../b/x.cfg becomes /srv/b/x.cfg
  // before a drive is looked for.
  std::string host = std::filesystem::absolute(args.configHostPath).lexically_normal().string();
  std::optional<std::string> dosPath = dos::FromHostPath(host);
  if (!dosPath) {
    throw RunError(kErrSettings, "Cannot find a drive for " + host + " in TARVELIN_DRIVES");
  }
  return *dosPath;
}
