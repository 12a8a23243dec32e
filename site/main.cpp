// tarvelin-site: what a site's administrator runs to set up and keep the shared files.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "shared/command_line.h"
#include "shared/program_top.h"
#include "site/site_check.h"
#include "site/site_init.h"
#include "site/site_users.h"
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace {

constexpr const char* kUsage =
    "usage: tarvelin-site COMMAND [--config FILE]\n"
    "  init DIR [OPTIONS]               a complete site in DIR (see tarvelin-site(1))\n"
    "  create-user-file NAME [--force]  a user file with the administrator NAME\n"
    "  admin-password                   a new password for the administrator\n"
    "  check [DIR]                      the settings of the site in DIR as the programs take\n"
    "                                   them, with a warning for each surprise\n"
    "The password is asked twice on the terminal, or read from standard input.\n"
    "FILE is tarvelin.cfg (default: the one beside this program).\n"
    "tarvelin-site -h or --help shows this, tarvelin-site --version the version.\n";

// A wrong command line with nothing more to say than the usage.
[[noreturn]] void ShowUsage() {
  throw RunError(kErrUsage);
}

int Help() {
  std::cout << kUsage;
  return 0;
}

int Site(const std::vector<std::string>& words) {
  if (words.empty()) ShowUsage();
  const std::string& command = words.front();
  std::vector<std::string> rest(words.begin() + 1, words.end());
  if (command.starts_with("-")) {
    static constexpr OptionRule kRules[] = {kHelpOption, kVersionOption};
    if (!AnswerHelpOrVersion(ParseCommandLine(words, kRules), "tarvelin-site", kUsage)) {
      ShowUsage();
    }
    return 0;
  }
  if (command == "check") return CheckCommand(rest);
  if (command == "init") {
    // init takes options of its own.
    SiteInitOptions options = ParseSiteInit(rest);
    if (options.help) return Help();
    // The real programs, even when this one was started through a site's wrapper.
    InitSite(options, dos::HostParentOf(dos::ExecutableHostPath()));
    return 0;
  }
  if (command != "create-user-file" && command != "admin-password") {
    throw RunError(kErrUsage, "unknown command '" + command + "'");
  }
  SiteArgs args = ParseSiteArgs(rest);
  if (args.help) return Help();
  if (command == "create-user-file") {
    CreateUserFileCommand(args);
  } else {
    AdminPasswordCommand(args);
  }
  return 0;
}

// The layout works through std::filesystem, whose failures say what went wrong in their text.
int SiteNamingFileFailures(const std::vector<std::string>& words) {
  try {
    return Site(words);
  } catch (const std::filesystem::filesystem_error& failure) {
    throw RunError(kErrDeviceIo, failure.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram(
      [&] {
        return SiteNamingFileFailures({argv + 1, argv + argc});
      },
      [](const RunError& failure) {
        if (failure.code == kErrUsage && failure.detail.empty()) {
          std::cerr << kUsage;
          return 2;
        }
        return ComplainAndEnd("tarvelin-site", failure);
      });
}
