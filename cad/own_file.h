#pragma once
// Files of one user's own (the launcher's script and its note of the chosen file), read only
// when the open file itself shows that no one else could have written it: a regular file, not
// reached through a link, owned by this user, with no write bit for group or others.
#include <optional>
#include <stdexcept>
#include <string>

struct OwnFileRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The bytes of the file, or nullopt when nothing is there. Anything else that stands there, and
// a file that cannot be read, throws OwnFileRefused with a message naming the file, its owner
// and its mode.
std::optional<std::string> ReadOwnFile(const std::string& hostPath);
