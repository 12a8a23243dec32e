#pragma once
// A site with an empty user directory C:\USERS, and user files made from plain names and
// passwords, for the tests of the user file, the log-in, the editor and the site tool.
#include <string>
#include <utility>
#include <vector>

#include "files/settings.h"
#include "tests/support/temp_site.h"

using PlainUsers = std::vector<std::pair<std::string, std::string>>;  // name, password

// The bytes of a user file holding these users in this order, scrambled with key.
std::string UserFileBytes(const PlainUsers& users, std::string_view key = kDefaultScrambleKey);
// The names and passwords of a user file's lines, unscrambled and trimmed.
PlainUsers PlainUsersOf(std::string_view bytes, std::string_view key = kDefaultScrambleKey);

class UserSite : public TempSite {
 protected:
  void SetUp() override;
  std::string HostFile() const { return Host("c/users/tarvelin.uid"); }
  std::string HostTemp() const { return Host("c/users/userid.tmp"); }
  void Write(const PlainUsers& users) const;
  PlainUsers Read() const;

  Settings settings;
};
