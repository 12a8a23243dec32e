#pragma once
// The user file tarvelin.uid in the user directory: one 42-byte line per person, a name and a
// password of 20 characters each, lower-cased, padded with blanks and scrambled field by field
// with the site's key, then CR LF. Line 1 is the administrator, whom the editor never changes.
// Every operation opens the file, works and closes it; those that change it hold it open
// exclusively meanwhile and replace it whole, so that it always stands whole, old or new.
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/settings.h"
#include "util/dos/shared_file.h"

inline constexpr int16_t kUserFieldWidth = 20;
inline constexpr int16_t kUserLineBytes = 42;
inline constexpr std::string_view kPasswordMask = "####################";
// Names and passwords: readable by the site's group, to log in, and written only by the account
// that owns the file, the site's administrator; never open to others, whatever the directory
// allows.
inline constexpr unsigned kUserFileMode = 0640;

// XOR with the key and 80h, byte by byte; its own inverse. An empty text or key stays as it is.
void ScrambleText(std::string& text, std::string_view key);

// One line as stored: both fields scrambled, 20 bytes each.
struct UserRecord {
  std::string name;
  std::string password;
};
// The record of a typed name and password: lower-cased, padded to 20 and scrambled.
UserRecord MakeUserRecord(std::string_view name, std::string_view password, std::string_view key);
// The 40 stored bytes of a record, as the list keeps them beside each entry.
inline std::string StoredBytes(const UserRecord& record) {
  return record.name + record.password;
}
// A stored line's two fields: its first and its last 20 bytes.
UserRecord RecordOf(std::string_view line);
// A stored field unscrambled, lower-cased and trimmed: what typed values are compared with.
std::string PlainField(std::string_view field, std::string_view key);

// The values of defaultEntryLogin: no administrator yet, the administrator's name given, and
// name and password both given, which opens the user file editor.
inline constexpr int16_t kNoDefaultEntry = 0;
inline constexpr int16_t kDefaultEntryNamed = 1;
inline constexpr int16_t kDefaultEntryLoggedIn = 2;

// Name mode (a name given): recordNumber = the first line whose name matches; the
// administrator's line sets defaultEntryLogin to kDefaultEntryNamed. Password mode (name empty):
// whether line recordNumber holds the password; on the administrator's line defaultEntryLogin
// goes up by 1, to kDefaultEntryLoggedIn after the name.
// Typed values are matched lower-cased and trimmed, ignoring case.
void FindUser(const Settings& settings, std::string_view name, int16_t& recordNumber,
              std::string_view password, bool& notFound, int16_t& defaultEntryLogin);

// The file's lines (40 stored bytes each) as many as its size counts in 42-byte lines, a half
// line counting as one; the file is held exclusively while it is read.
std::vector<std::string> ReadStoredLines(const Settings& settings);
// A stored name unscrambled in name case, padded to 20: as the list shows it and a rewrite
// stores it.
std::string NameCaseName(std::string_view storedName, std::string_view key);

// Whether one line holds both this name and this password.
bool IsDuplicateUser(const Settings& settings, std::string_view name, std::string_view password);
// Adds a line at the end, replacing the file whole: a write that fails leaves the old one.
void AppendUser(const Settings& settings, std::string_view name, std::string_view password);
// Gives line index the new password, the other names their name case, line 1 left as it is;
// false (and nothing changed) when line index no longer holds the user loaded for it in
// stored[index] (the same name ignoring case, the same stored password; stored is 1-based,
// index 0 unused). The stored bytes of the entries that still stood in the file follow the
// change.
bool RewriteUserFile(const Settings& settings, std::vector<std::string>& stored, int16_t index,
                     std::string_view newPassword);
// Removes line index; false (and nothing changed) as above.
bool RemoveUser(const Settings& settings, int16_t index, std::string_view loaded);

// Only the account that owns the user file changes it (root may as well): the sentence that
// refuses everyone else, "Only ACCOUNT may change the user file"; nothing for that account or
// for a file that is not there.
std::optional<std::string> UserFileChangeRefusal(const Settings& settings);
// The same for the status of the file itself.
std::optional<std::string> ChangeRefusalOf(const struct stat& status);

// Holds the user file exclusively and hands edit its current lines (40 stored bytes each);
// when edit returns true, the lines it leaves replace the file through userid.tmp in the user
// directory (one that a killed replacement left is removed first), keeping the file's owner,
// group and mode. Returns what edit returned. An account that may not change the file is
// refused under the hold (RunError 70 with the refusal) before edit runs.
bool UpdateUserFile(const Settings& settings, dos::Disposition disposition,
                    const std::function<bool(std::vector<std::string>& lines)>& edit);
