// The user file tarvelin.uid of any bytes, with any key of 8 letters (as the scramble= setting
// allows), name and password (the first three input lines, the rest is the file): scrambling is its
// own inverse, a typed name reads back as typed, the list holds every line, and an added or removed
// user changes the file by that one line.
#include <cstdlib>
#include <filesystem>

#include "files/user_file.h"
#include "launcher/user_editor.h"
#include "tests/fuzz/fuzz_drive.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

Settings UserSettings(std::string_view key) {
  Settings settings;
  settings.securityOn = true;
  settings.userDir = "F:\\USERS\\";
  settings.userFile = "F:\\USERS\\tarvelin.uid";
  settings.scrambleKey = key;
  return settings;
}

// What the log-in field lets a user type: 1 to 20 characters from blank to "~".
bool IsTypeable(std::string_view text) {
  if (text.empty() || text.size() > 20 || STRIP2(text).empty()) return false;
  for (char c : text) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

// 42-byte lines, each of 40 bytes without a line end and then CR LF, and no Ctrl-Z (which ends
// the file for the readers, as on DOS: a line added after one stays unseen).
bool WholeLines(std::string_view text) {
  if (text.size() % kUserLineBytes != 0) return false;
  for (size_t at = 0; at < text.size(); at += kUserLineBytes) {
    std::string_view line = text.substr(at, kUserLineBytes);
    if (line.substr(0, 40).find_first_of("\r\n\x1a") != std::string_view::npos) return false;
    if (line.substr(40) != "\r\n") return false;
  }
  return true;
}

void CheckRecord(std::string_view key, std::string_view name, std::string_view password) {
  if (!IsTypeable(name) || !IsTypeable(password)) return;
  UserRecord record = MakeUserRecord(name, password, key);
  if (record.name.size() != 20 || record.password.size() != 20) abort();
  std::string typed(STRIP2(name));
  LowerCaseInPlace(typed);
  if (PlainField(record.name, key) != typed) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{AsText(data, size)};
  std::string_view keyLine = input.Take();
  std::string name(input.Take());
  std::string password(input.Take());
  std::string_view file = input.rest;
  std::string text(name);
  ScrambleText(text, keyLine);
  ScrambleText(text, keyLine);
  if (text != name) abort();
  std::string key(8, 'k');
  for (size_t i = 0; i < keyLine.size() && i < key.size(); ++i) {
    key[i] = static_cast<char>('a' + static_cast<unsigned char>(keyLine[i]) % 26);
  }
  CheckRecord(key, name, password);

  ResetSite();
  std::filesystem::create_directory(FuzzSiteRoot() + "/f/users");
  WriteSiteFile("f/users/tarvelin.uid", file);
  Settings settings = UserSettings(key);
  try {
    int16_t recordNumber = 0, defaultEntryLogin = 0;
    bool notFound = true;
    FindUser(settings, name, recordNumber, "", notFound, defaultEntryLogin);
    FindUser(settings, "", recordNumber, password, notFound, defaultEntryLogin);
    UserList list = LoadUserList(settings);
    if (list.lines.size() != size_t(list.count) + 1 || list.stored.size() != list.lines.size()) {
      abort();
    }
    // The list counts the file's length in 42-byte lines, as the original did, while a change
    // rewrites every line it finds: the counts are checked on files of whole lines.
    std::string before = ReadSiteFile("f/users/tarvelin.uid");
    if (!WholeLines(before)) return 0;
    if (list.count >= 2) {
      int16_t index = static_cast<int16_t>(2 + data[0] % (list.count - 1));
      if (!RemoveUser(settings, index, list.stored[index])) abort();
      if (LoadUserList(settings).count != list.count - 1) abort();
    }
    if (IsTypeable(name) && IsTypeable(password)) {
      int16_t count = LoadUserList(settings).count;
      AppendUser(settings, name, password);
      UserList after = LoadUserList(settings);
      if (after.count != count + 1 ||
          after.stored.back() != StoredBytes(MakeUserRecord(name, password, key))) {
        abort();
      }
    }
  } catch (const RunError&) {
  }
  return 0;
}
