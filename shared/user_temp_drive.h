#pragma once
// A T: drive of this user's own for a site whose temp is t:\ and whose drive map has none:
// the session runner gives one to every session, and the logger and the report run by hand
// take the same.
#include <string>

// $XDG_STATE_HOME/tarvelin/temp (else ~/.local/state/tarvelin/temp), created with mode 0700;
// an existing one must be a directory of this user's, not a link, and is made 0700. Throws a
// RunError that says why when it cannot be had.
std::string UserTempDirectory();

// Adds T: = UserTempDirectory() to TARVELIN_DRIVES when the map has no T:, and reloads the map.
void AddUserTempDrive();
