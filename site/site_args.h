#pragma once
// The command line of tarvelin-site: a command word, its operands and the options that every
// command understands.
#include <optional>
#include <string>
#include <vector>

struct SiteArgs {
  std::vector<std::string> operands;
  std::string configHostPath;  // --config FILE; empty: tarvelin.cfg beside the program
  bool force = false;          // --force
};

// Operands and options after the command word; nullopt (with a message on standard error) for
// an option it does not know or one without its value.
std::optional<SiteArgs> ParseSiteArgs(const std::vector<std::string>& words);

// The DOS path of the configuration file: --config mapped onto the drives of TARVELIN_DRIVES, or
// the one beside the program, as the launcher finds it. Throws SettingsError when there is none.
std::string SiteConfigFile(const SiteArgs& args);
