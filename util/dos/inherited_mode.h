#pragma once
// Permissions of what the programs create in a shared directory, as a file server's inherited
// permissions give them: taken from the directory, whatever the process's umask, so that every
// user of the directory can open what any of them made.
#include <string>

namespace dos {

// A file just created at hostPath: the read and write bits of its directory for user, group
// and others (the directory's execute bits dropped), less those not in allowed, and the
// directory's group. A group that the process may not give leaves the user's own.
void InheritFilePermissions(int fd, const std::string& hostPath, unsigned allowed = 0666);

// A directory just made at hostPath: its parent's permission bits, setgid bit included, and
// the parent's group where the process may give it.
void InheritDirectoryPermissions(const std::string& hostPath);

}  // namespace dos
