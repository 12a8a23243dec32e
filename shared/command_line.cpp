#include "shared/command_line.h"

#include <getopt.h>

#include <cstdio>

#include "util/run_error.h"

namespace {

// getopt_long gives a long option's index through this offset, a short one as its letter.
constexpr int kLongBase = 256;

[[noreturn]] void Refuse(std::string message) {
  throw RunError(kErrUsage, std::move(message));
}

std::string UnknownOption(std::string_view typed) {
  return "unknown option '" + std::string(typed) + "'";
}

// The option word as typed, without its "=value".
std::string_view NameTyped(const char* word) {
  std::string_view text = word;
  return text.substr(0, text.find('='));
}

// getopt_long's tables for the rules: NUL-ended names, the long options, the short ones.
struct GetoptTables {
  std::vector<std::string> names;
  std::vector<option> longOptions;
  std::string shortOptions = "-:";  // operands in order; a missing value returns ':'
};

GetoptTables TablesOf(std::span<const OptionRule> rules) {
  GetoptTables tables;
  for (const OptionRule& rule : rules) tables.names.emplace_back(rule.name);
  for (size_t i = 0; i < rules.size(); ++i) {
    bool takesValue = !rules[i].valueWhat.empty();
    tables.longOptions.push_back({tables.names[i].c_str(),
                                  takesValue ? required_argument : no_argument, nullptr,
                                  kLongBase + static_cast<int>(i)});
    if (rules[i].shortName != 0) {
      tables.shortOptions += rules[i].shortName;
      if (takesValue) tables.shortOptions += ':';
    }
  }
  tables.longOptions.push_back({nullptr, 0, nullptr, 0});
  return tables;
}

const OptionRule& RuleOf(std::span<const OptionRule> rules, int code) {
  if (code >= kLongBase) return rules[static_cast<size_t>(code - kLongBase)];
  for (const OptionRule& rule : rules) {
    if (rule.shortName == code) return rule;
  }
  Refuse(UnknownOption("-" + std::string(1, static_cast<char>(code))));
}

// What getopt_long gave for the option word: an operand, an option, or a refusal.
void Take(int code, const char* word, std::span<const OptionRule> rules, CommandLine& line) {
  if (code == 1) {
    line.operands.emplace_back(optarg);
  } else if (code == '?') {
    if (optopt >= kLongBase) Refuse(std::string(NameTyped(word)) + " takes no value");
    if (optopt != 0) Refuse(UnknownOption("-" + std::string(1, static_cast<char>(optopt))));
    Refuse(UnknownOption(NameTyped(word)));
  } else if (code == ':') {
    Refuse(std::string(NameTyped(word)) + " needs " + std::string(RuleOf(rules, optopt).valueWhat));
  } else {
    const OptionRule& rule = RuleOf(rules, code);
    // getopt_long also takes a prefix of a name; only the whole name is ours.
    if (code >= kLongBase && NameTyped(word).substr(2) != rule.name) {
      Refuse(UnknownOption(NameTyped(word)));
    }
    line.options.push_back({rule.name, optarg != nullptr ? optarg : ""});
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words,
                             std::span<const OptionRule> rules) {
  GetoptTables tables = TablesOf(rules);
  std::vector<std::string> argvText = {"program"};
  argvText.insert(argvText.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : argvText) argv.push_back(word.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(argvText.size());

  CommandLine line;
  opterr = 0;
  optind = 0;  // start afresh: the parser keeps its place between calls
  for (;;) {
    int wordAt = optind == 0 ? 1 : optind;
    int code = getopt_long(argc, argv.data(), tables.shortOptions.c_str(),
                           tables.longOptions.data(), nullptr);
    if (code == -1) break;
    Take(code, argv[static_cast<size_t>(wordAt)], rules, line);
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[static_cast<size_t>(i)]);
  return line;
}

void RefuseOperands(const CommandLine& line) {
  if (!line.operands.empty()) Refuse("unexpected operand '" + line.operands.front() + "'");
}

bool AnswerHelpOrVersion(const CommandLine& line, std::string_view program,
                         std::string_view usage) {
  for (const GivenOption& given : line.options) {
    if (given.name != kHelpOption.name && given.name != kVersionOption.name) continue;
    std::string text = given.name == kHelpOption.name ? std::string(usage) : VersionText(program);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return true;
  }
  return false;
}
