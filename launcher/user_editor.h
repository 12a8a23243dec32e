#pragma once
// The administrator's editor of the user file, and the list of users that it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "files/settings.h"

inline constexpr int16_t MaxUsers = 400;

// The editor's copy of the file, 1-based as the list screens take it (index 0 unused). Entry i
// is the name in name case, three blanks and the password mask (entry 1 is masked whole);
// stored[i] holds line i's 40 stored bytes as loaded, which a change checks the file against.
struct UserList {
  std::vector<std::string> lines;
  std::vector<std::string> stored;
  int16_t count = 0;
};
UserList LoadUserList(const Settings& settings);

// Returns when the editor is left.
void UserEditor();
