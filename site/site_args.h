#pragma once
// The command line of tarvelin-site: a command word, its operands and the options that every
// command understands.
#include <string>
#include <vector>

struct SiteArgs {
  std::vector<std::string> operands;
  std::string configHostPath;  // --config FILE; empty: tarvelin.cfg beside the program
  bool force = false;          // --force
  bool help = false;           // --help
};

// Operands and options after the command word; an option that it does not know, or one without
// its value, throws RunError(kErrUsage, message).
SiteArgs ParseSiteArgs(const std::vector<std::string>& words);

// The DOS path of the configuration file: --config mapped onto the drives of TARVELIN_DRIVES, or
// the one beside the program, as the launcher finds it. Throws RunError(kErrSettings) when there
// is none.
std::string SiteConfigFile(const SiteArgs& args);
