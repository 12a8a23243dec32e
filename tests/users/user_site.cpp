/*
 * Turns plain name and password pairs into the scrambled bytes of a user file and back, and gives
 * a test site the settings that name this file, so that writing and reading use one key.
 */
#include "tests/users/user_site.h"

#include "files/user_file.h"
#include "shared/text_file.h"

std::string UserFileBytes(const PlainUsers& users, std::string_view key) {
  std::string bytes;
  for (const auto& [name, password] : users) {
    bytes += StoredBytes(MakeUserRecord(name, password, key)) + "\r\n";
  }
  return bytes;
}

PlainUsers PlainUsersOf(std::string_view bytes, std::string_view key) {
  PlainUsers users;
  for (std::string_view line : SplitLines(bytes, bytes.size())) {
    UserRecord record = RecordOf(line);
    users.emplace_back(PlainField(record.name, key), PlainField(record.password, key));
  }
  return users;
}

void UserSite::SetUp() {
  TempSite::SetUp();
  MakeDir("c/users");
  settings.userDir = "c:\\users\\";
  // This must stay the same file as HostFile(), which Write and Read use.
  settings.userFile = "c:\\users\\tarvelin.uid";
  settings.scrambleKey = std::string(kDefaultScrambleKey);
}

void UserSite::Write(const PlainUsers& users) const {
  WriteHostFile(HostFile(), UserFileBytes(users, settings.scrambleKey));
}

PlainUsers UserSite::Read() const {
  return PlainUsersOf(ReadHostFile(HostFile()), settings.scrambleKey);
}
