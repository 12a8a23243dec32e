// tarvelin-site: what a site's administrator runs to set up and keep the shared files.
#include <iostream>
#include <string>
#include <vector>

#include "shared/failure_message.h"
#include "shared/settings.h"
#include "site/site_init.h"
#include "site/site_users.h"
#include "util/run_error.h"

namespace {

constexpr const char* kUsage =
    "usage: tarvelin-site COMMAND [--config FILE]\n"
    "  init DIR [OPTIONS]               a complete site in DIR (see tarvelin-site(1))\n"
    "  create-user-file NAME [--force]  a user file with the administrator NAME\n"
    "  admin-password                   a new password for the administrator\n"
    "The password is asked twice on the terminal, or read from standard input.\n"
    "FILE is tarvelin.cfg (default: the one beside this program).\n";

int Dispatch(const std::string& command, const SiteArgs& args) {
  if (command == "create-user-file") return CreateUserFileCommand(args);
  if (command == "admin-password") return AdminPasswordCommand(args);
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  // init takes options of its own.
  if (std::string(argv[1]) == "init") return SiteInitCommand({argv + 2, argv + argc});
  std::optional<SiteArgs> args = ParseSiteArgs(std::vector<std::string>(argv + 2, argv + argc));
  if (!args) return 2;
  try {
    return Dispatch(argv[1], *args);
  } catch (const SettingsError& error) {
    std::cerr << "tarvelin-site: " << error.message << "\n";
  } catch (const RunError& failure) {
    std::cerr << "tarvelin-site: " << FailureMessage(failure) << "\n";
  }
  return 1;
}
