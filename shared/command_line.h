#pragma once
// The command lines of the tools: whole GNU-style option names, "--name=value" and
// "--name value" alike, read with getopt_long but with our own messages.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/banner.h"

struct OptionRule {
  std::string_view name;            // without the leading "--"
  std::string_view valueWhat = {};  // what its value is ("a file"); empty: the option takes none
  char shortName = 0;               // a one-letter form, 0 for none
};

struct GivenOption {
  std::string_view name;  // the rule's name, also for its one-letter form
  std::string value;
};

struct CommandLine {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
};

// words without the program's name. An unknown option, an abbreviated one, a value missing or
// given to an option without one throws RunError(kErrUsage, message): "unknown option '--x'".
CommandLine ParseCommandLine(const std::vector<std::string>& words,
                             std::span<const OptionRule> rules);

// A program that takes no operands: the first one throws RunError(kErrUsage,
// "unexpected operand 'x'").
void RefuseOperands(const CommandLine& line);

// --help (-h) and --version, which every tool but the logger takes.
inline constexpr OptionRule kHelpOption{"help", {}, 'h'};
inline constexpr OptionRule kVersionOption{"version"};

// The first --help or --version given, answered on standard output (usage, or VersionText):
// true when there was one, and the program then ends with status 0.
bool AnswerHelpOrVersion(const CommandLine& line, std::string_view program, std::string_view usage);
