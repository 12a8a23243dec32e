#include "shared/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "util/run_error.h"

namespace {

// getopt_long gives a long option's index through this offset, a short one as its letter.
constexpr int kLongBase = 256;

[[noreturn]] void Refuse(std::string message) {
  throw RunError(kErrUsage, std::move(message));
}

// The option word as typed, without its "=value".
std::string_view NameTyped(const char* word) {
  std::string_view text = word;
  return text.substr(0, text.find('='));
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words,
                             std::span<const OptionSpec> specs) {
  std::vector<std::string> names;  // getopt_long wants them NUL-ended
  for (const OptionSpec& spec : specs) names.emplace_back(spec.name);
  std::vector<option> longOptions;
  std::string shortOptions = "-:";  // operands in order; a missing value returns ':'
  for (size_t i = 0; i < specs.size(); ++i) {
    bool takesValue = !specs[i].valueWhat.empty();
    longOptions.push_back({names[i].c_str(), takesValue ? required_argument : no_argument, nullptr,
                           kLongBase + static_cast<int>(i)});
    if (specs[i].shortName != 0) {
      shortOptions += specs[i].shortName;
      if (takesValue) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  std::vector<std::string> argvText = {"program"};
  argvText.insert(argvText.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : argvText) argv.push_back(word.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(argvText.size());

  auto specOf = [&](int code) -> const OptionSpec& {
    if (code >= kLongBase) return specs[static_cast<size_t>(code - kLongBase)];
    for (const OptionSpec& spec : specs) {
      if (spec.shortName == code) return spec;
    }
    Refuse("unknown option -" + std::string(1, static_cast<char>(code)));
  };
  CommandLine line;
  opterr = 0;
  optind = 0;  // start afresh: the parser keeps its place between calls
  for (;;) {
    int longIndex = -1;
    int wordAt = optind == 0 ? 1 : optind;
    int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), &longIndex);
    if (code == -1) break;
    const char* word = argv[static_cast<size_t>(wordAt)];
    if (code == 1) {
      line.operands.emplace_back(optarg);
    } else if (code == '?') {
      if (optopt >= kLongBase) Refuse(std::string(NameTyped(word)) + " takes no value");
      if (optopt != 0) Refuse("unknown option -" + std::string(1, static_cast<char>(optopt)));
      Refuse("unknown option " + std::string(NameTyped(word)));
    } else if (code == ':') {
      const OptionSpec& spec = specOf(optopt);
      Refuse(std::string(NameTyped(word)) + " needs " + std::string(spec.valueWhat));
    } else {
      const OptionSpec& spec = specOf(code);
      // getopt_long also takes a prefix of a name; only the whole name is ours.
      if (code >= kLongBase && NameTyped(word).substr(2) != spec.name) {
        Refuse("unknown option " + std::string(NameTyped(word)));
      }
      line.options.push_back({spec.name, optarg != nullptr ? optarg : ""});
    }
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[static_cast<size_t>(i)]);
  return line;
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

void RequireTerminal() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    throw RunError(kErrDeviceIo, "standard input and standard output must be a terminal");
  }
}

std::string TerminalRefusal() {
  const char* term = std::getenv("TERM");
  std::string named = term != nullptr && *term != '\0' ? "TERM=" + std::string(term)
                                                       : std::string("TERM is not set");
  return "the terminal cannot be used (" + named + ")";
}
