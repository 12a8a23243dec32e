/*
 * Creates the user file or changes its administrator's password. Both commands find the file and
 * the key through the site's configuration, check that this account may change the file, ask for
 * the password and only then edit the lines inside UpdateUserFile. The edit callback gets the
 * current lines and returns false to leave the file alone, which the command turns into a refusal.
 */
#include "site/site_users.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "files/file_names.h"
#include "files/settings.h"
#include "files/settings_value.h"
#include "files/user_file.h"
#include "site/password_input.h"
#include "util/file_services.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

constexpr dos::Sharing kConfigSharing = dos::Sharing::DenyWrite;

// The user directory and the key, found in the configuration as the launcher finds them.
Settings UserFileSettings(const SiteArgs& args) {
  // The name of the configuration file is set first because the directory and the key are both
  // read from it. No separator is put between directory and file name, so one of the two has to
  // bring it.
  Settings settings;
  settings.configFile = SiteConfigFile(args);
  std::string config = ReadConfigText(settings.configFile, kConfigSharing);
  std::string userDir = ExistingDirectorySetting(config, settings.configFile, "userid");
  settings.userDir = userDir;
  settings.userFile = userDir + std::string(kUserFileName);
  settings.scrambleKey = ScrambleKeySetting(settings.configFile, kConfigSharing);
  return settings;
}

// What the log-in's field takes: 1 to 20 characters from blank to "~", not only blanks.
bool IsTypeable(std::string_view text) {
  // The size counts bytes, and a byte outside ASCII fails the range whether char is signed or not,
  // so accented letters are refused.
  return !STRIP2(text).empty() && text.size() <= kUserFieldWidth &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::string NewPassword(std::string_view prompt) {
  std::string password = ReadNewPassword(prompt);
  if (!IsTypeable(password)) {
    throw RunError(kErrRefused, "a password is 1 to 20 characters from blank to ~");
  }
  return password;
}

// Before the password is asked: the file is its owner's to change (and root's).
void RefuseOthers(const Settings& settings) {
  if (std::optional<std::string> refusal = UserFileChangeRefusal(settings)) {
    throw RunError(kErrRefused, *refusal);
  }
}

}  // namespace

void CreateUserFileCommand(const SiteArgs& args) {
  if (args.operands.size() != 1 || !IsTypeable(args.operands[0])) {
    throw RunError(kErrUsage,
                   "create-user-file takes the administrator's name, 1 to 20 characters from "
                   "blank to ~");
  }
  const std::string& name = args.operands[0];
  Settings settings = UserFileSettings(args);
  // Built once because it is thrown from two places: here, before the password is asked, and after
  // the update, when the callback found lines in the file.
  const RunError exists(kErrRefused, settings.userFile + " exists; --force replaces it");
  if (FileExists(settings.userFile) && !args.force) throw exists;
  RefuseOthers(settings);
  std::string password = NewPassword("Password for " + NAMECAS2(name) + ": ");
  std::string administrator = StoredBytes(MakeUserRecord(name, password, settings.scrambleKey));
  bool written = UpdateUserFile(settings, dos::Disposition::OpenOrCreate,
                                [&](std::vector<std::string>& lines) {
                                  // Asked again under the hold: a user file made elsewhere
                                  // meanwhile is kept as well.
                                  if (!lines.empty() && !args.force) return false;
                                  // The whole content becomes this one line, so with --force the
                                  // other users' lines go too.
                                  lines = {administrator};
                                  return true;
                                });
  if (!written) throw exists;
  std::cout << "Created " << settings.userFile << " with the administrator " << NAMECAS2(name)
            << ".\n";
}

void AdminPasswordCommand(const SiteArgs& args) {
  if (!args.operands.empty()) throw RunError(kErrUsage, "admin-password takes no name");
  Settings settings = UserFileSettings(args);
  if (!FileExists(settings.userFile)) {
    throw RunError(kErrRefused, settings.userFile + " does not exist; create-user-file makes it");
  }
  RefuseOthers(settings);
  std::string password = NewPassword("New password of the administrator: ");
  // Only the password field of this record is used, so the name can stay empty.
  std::string passwordField = MakeUserRecord("", password, settings.scrambleKey).password;
  bool replaced = UpdateUserFile(settings, dos::Disposition::OpenExisting,
                                 [&](std::vector<std::string>& lines) {
                                   if (lines.empty() || RecordOf(lines[0]).name.empty())
                                     return false;
                                   // The name is taken from the line as read under the hold; the
                                   // lines after the first are not touched.
                                   lines[0] = RecordOf(lines[0]).name + passwordField;
                                   return true;
                                 });
  if (!replaced) throw RunError(kErrRefused, settings.userFile + " has no administrator line");
  std::cout << "Replaced the administrator's password in " << settings.userFile << ".\n";
}
