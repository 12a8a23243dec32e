#pragma once
// The directory of each user's own Tarvelin files: $XDG_STATE_HOME/tarvelin, else
// ~/.local/state/tarvelin.
#include <string>

// The directory's path, without creating it. Throws a RunError with its reason when there is
// no home.
std::string UserStateDirectory();
// Creates each missing directory of an absolute path with mode 0700. Throws a RunError with its
// reason.
void MakePrivateDirectories(const std::string& path);
// Refuses path unless it is a directory of this user's own (not a link), and makes it 0700: in a
// shared /tmp another user could have put a directory or a link there first. Throws a RunError.
void RequirePrivateDirectory(const std::string& path);
