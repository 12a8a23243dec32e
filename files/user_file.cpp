/*
 * Reads, matches and rewrites the lines of the user file. Reading splits the text into lines and
 * cuts each into two scrambled fields; a typed value is compared after the stored field has been
 * unscrambled, not the other way round. Every change goes through UpdateUserFile, which locks,
 * checks the account, reads, lets a callback edit the lines and replaces the file. Callers work
 * from line numbers they loaded earlier, so a password change or removal first tests that the line
 * still holds the same user. Line numbers count from 1, while the vectors of lines count from 0.
 */
#include "files/user_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "files/file_names.h"
#include "shared/text_file.h"
#include "util/dos/dos_fs.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/dos/safe_replace.h"
#include "util/file_services.h"
#include "util/record_count.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

constexpr char kEndOfFile = 26;
constexpr std::string_view kLineEnd = "\r\n";

// Works on its own copy, so the caller's text stays as it was. As the scrambling is its own
// inverse, this serves both to scramble and to unscramble.
std::string Scrambled(std::string text, std::string_view key) {
  ScrambleText(text, key);
  return text;
}

// A typed value against a stored field: both lower-cased and trimmed. A line too short to have
// been written by the programs has empty fields, which match nothing.
bool Matches(std::string_view typed, std::string_view field, std::string_view key) {
  // The emptiness test is needed because an empty field unscrambles to an empty text, which an
  // empty typed value would equal.
  return !field.empty() && STRIP2(LowerCased(typed)) == PlainField(field, key);
}

// The lines of the file's text, which ends at an end-of-file character if it holds one (no
// scrambled byte can be one).
std::vector<std::string_view> Lines(std::string_view text) {
  // Without an end-of-file character find gives npos and the whole text is kept. The result holds
  // views, so the caller must keep the text alive while using them.
  text = text.substr(0, text.find(kEndOfFile));
  return SplitLines(text, text.size());
}

std::vector<UserRecord> ReadRecords(const Settings& settings, dos::Sharing sharing) {
  std::vector<UserRecord> records;
  std::string text = ReadTextFile(settings.userFile, sharing);
  for (std::string_view line : Lines(text)) {
    // A line that is too short still adds an empty record. Skipping it would shift the records
    // after it, and FindUser takes the line number from the position.
    records.push_back(RecordOf(line));
  }
  return records;
}

// Whether entry index of the list, as loaded, still stands in the file on line index: the same
// name ignoring case (every rewrite gives the names their name case) and the same password,
// byte for byte.
bool StillStands(const std::vector<std::string>& lines, int16_t index, std::string_view loaded,
                 std::string_view key) {
  if (index < 1 || index > static_cast<int16_t>(lines.size())) return false;
  UserRecord now = RecordOf(lines[index - 1]);
  UserRecord then = RecordOf(loaded);
  // Two lines that are too short would both give empty names and passwords and so count as the
  // same user; the emptiness tests prevent that.
  return !now.name.empty() && !then.name.empty() && now.password == then.password &&
         PlainField(now.name, key) == PlainField(then.name, key);
}

std::string FileText(const std::vector<std::string>& lines) {
  std::string text;
  text.reserve(lines.size() * kUserLineBytes);
  // Each line gets a CR LF, also a last one that had none. No end-of-file character is written
  // back, nor anything that followed one.
  for (const std::string& line : lines) text.append(line).append(kLineEnd);
  return text;
}

}  // namespace

// Decides by the effective user, not by the permission bits: group write permission would not be
// enough here.
std::optional<std::string> ChangeRefusalOf(const struct stat& status) {
  uid_t self = geteuid();
  if (self == 0 || status.st_uid == self) return std::nullopt;
  return "Only " + dos::AccountName(status.st_uid) + " may change the user file";
}

std::optional<std::string> UserFileChangeRefusal(const Settings& settings) {
  struct stat status;
  // Looks the file up by path, so the answer can be out of date by the time of a change.
  // UpdateUserFile asks again for the file it has opened.
  if (stat(dos::ToHostPath(settings.userFile).c_str(), &status) != 0) return std::nullopt;
  return ChangeRefusalOf(status);
}

void ScrambleText(std::string& text, std::string_view key) {
  if (key.empty()) return;
  for (size_t i = 0; i < text.size(); ++i) {
    // The key starts anew with each call, so a field can be unscrambled or replaced without the
    // other. For example, "a" (61h) with key byte "K" (4Bh) gives 2Ah, then AAh. With 7-bit text
    // and key the high bit is set in every result, which keeps line ends out of the fields.
    text[i] = static_cast<char>(text[i] ^ key[i % key.size()] ^ 0x80);
  }
}

UserRecord MakeUserRecord(std::string_view name, std::string_view password, std::string_view key) {
  // The blanks are added before scrambling and are scrambled too, so a stored field has to be
  // unscrambled before it can be trimmed.
  return {Scrambled(FitText(LowerCased(name), kUserFieldWidth), key),
          Scrambled(FitText(LowerCased(password), kUserFieldWidth), key)};
}

UserRecord RecordOf(std::string_view line) {
  // An empty record marks a line that holds no user. In a line longer than 40 bytes the middle is
  // ignored: of 43 bytes, the fields are bytes 0 to 19 and 23 to 42.
  if (line.size() < 2 * kUserFieldWidth) return {};
  return {std::string(line.substr(0, kUserFieldWidth)),
          std::string(line.substr(line.size() - kUserFieldWidth))};
}

std::string PlainField(std::string_view field, std::string_view key) {
  return STRIP2(LowerCased(Scrambled(std::string(field), key)));
}

// Meant to be called twice: first with the name, then with an empty name, the password and the
// recordNumber that the first call set. A failed search leaves recordNumber and defaultEntryLogin
// unchanged.
void FindUser(const Settings& settings, std::string_view name, int16_t& recordNumber,
              std::string_view password, bool& notFound, int16_t& defaultEntryLogin) {
  std::vector<UserRecord> records = ReadRecords(settings, dos::Sharing::DenyWrite);
  const std::string& key = settings.scrambleKey;
  notFound = true;
  if (!name.empty()) {
    for (size_t i = 0; i < records.size(); ++i) {
      if (!Matches(name, records[i].name, key)) continue;
      recordNumber = static_cast<int16_t>(i + 1);
      notFound = false;
      if (recordNumber == 1) defaultEntryLogin = kDefaultEntryNamed;
      return;
    }
    return;
  }
  // The file is read anew for each call, so a number from an earlier call may lie past its present
  // end.
  if (recordNumber < 1 || recordNumber > static_cast<int16_t>(records.size())) return;
  if (!Matches(password, records[recordNumber - 1].password, key)) return;
  notFound = false;
  if (recordNumber == 1) ++defaultEntryLogin;
}

std::vector<std::string> ReadStoredLines(const Settings& settings) {
  dos::SharedFile file =
      dos::OpenShared(settings.userFile, dos::Access::Read, dos::Sharing::DenyReadWrite);
  std::string text = file.ReadAll();
  file.Close();
  // The count is an upper limit: 147 bytes are three and a half lines and count as 4, but the loop
  // also ends when the lines before an end-of-file character run out.
  auto count = static_cast<size_t>(FixedRecordCount(static_cast<int64_t>(text.size()),
                                                    kUserLineBytes, HalfRecord::Up, INT16_MAX));
  std::vector<std::string> stored;
  for (std::string_view line : Lines(text)) {
    if (stored.size() >= count) break;
    stored.emplace_back(line);
  }
  return stored;
}

std::string NameCaseName(std::string_view storedName, std::string_view key) {
  // The result is plain text and must be scrambled again before it is stored. Changing the
  // capitals does not affect logins, as PlainField lower-cases the name.
  return FitText(NAMECAS2(Scrambled(std::string(storedName), key)), kUserFieldWidth);
}

bool IsDuplicateUser(const Settings& settings, std::string_view name, std::string_view password) {
  std::vector<UserRecord> records = ReadRecords(settings, dos::Sharing::DenyReadWrite);
  const std::string& key = settings.scrambleKey;
  return std::any_of(records.begin(), records.end(), [&](const UserRecord& record) {
    return Matches(name, record.name, key) && Matches(password, record.password, key);
  });
}

void AppendUser(const Settings& settings, std::string_view name, std::string_view password) {
  std::string line = StoredBytes(MakeUserRecord(name, password, settings.scrambleKey));
  UpdateUserFile(settings, dos::Disposition::OpenExisting, [&](std::vector<std::string>& lines) {
    // The lines come without their line ends, so the new user gets a line of its own even if the
    // old file did not end in CR LF.
    lines.push_back(line);
    return true;
  });
}

bool UpdateUserFile(const Settings& settings, dos::Disposition disposition,
                    const std::function<bool(std::vector<std::string>& lines)>& edit) {
  dos::SharedFile hold =
      dos::OpenShared(settings.userFile, dos::Access::ReadWrite, dos::Sharing::DenyReadWrite,
                      disposition, dos::LastLink::Refuse, kUserFileMode);
  if (std::optional<std::string> refusal = ChangeRefusalOf(hold.Status())) {
    throw RunError(kErrPermissionDenied, *refusal);
  }
  std::string text = hold.ReadAll();
  std::vector<std::string> lines;
  for (std::string_view line : Lines(text)) lines.emplace_back(line);
  // Whatever edit did to the lines is dropped when it returns false.
  if (!edit(lines)) return false;
  dos::SafeReplace(settings.userFile, FileText(lines),
                   settings.userDir + std::string(kUserTempName), kUserFileMode);
  // The hold lasts until the replacement is done. Released earlier, it would let another program
  // change the file after it was read, and that change would be overwritten.
  hold.Close();
  return true;
}

bool RewriteUserFile(const Settings& settings, std::vector<std::string>& stored, int16_t index,
                     std::string_view newPassword) {
  const std::string& key = settings.scrambleKey;
  // Keeps stored[index] below within the list.
  if (index < 1 || index >= static_cast<int16_t>(stored.size())) return false;
  return UpdateUserFile(settings, dos::Disposition::OpenExisting, [&](auto& lines) {
    // Tested before the loop, so a refusal leaves both the file and stored unchanged.
    if (index == 1 || !StillStands(lines, index, stored[index], key)) return false;
    for (size_t i = 1; i < lines.size(); ++i) {
      UserRecord record = RecordOf(lines[i]);
      if (record.name.empty()) continue;  // not a line of ours: kept as it stands
      std::string name = NameCaseName(record.name, key);
      if (static_cast<int16_t>(i + 1) == index) {
        record.password = MakeUserRecord("", newPassword, key).password;
      }
      std::string line = Scrambled(name, key) + record.password;
      // Must come before lines[i] is overwritten, as it compares the old bytes. An entry that no
      // longer matches keeps what was loaded, so a later change to it is refused by StillStands.
      if (i + 1 < stored.size() && stored[i + 1] == lines[i]) stored[i + 1] = line;
      lines[i] = line;
    }
    return true;
  });
}

bool RemoveUser(const Settings& settings, int16_t index, std::string_view loaded) {
  return UpdateUserFile(settings, dos::Disposition::OpenExisting, [&](auto& lines) {
    if (index == 1 || !StillStands(lines, index, loaded, settings.scrambleKey)) return false;
    lines.erase(lines.begin() + (index - 1));
    return true;
  });
}
