#pragma once
// Files of one user's own in a temporary directory (the session record and its claim, the launch
// files, the pending bookings): another account that could change one would run its commands or
// book its times as this user. Failures throw RunError; a refusal carries a message that names
// the file, its owner and its mode, as sshd refuses a key file.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace dos {

// The account's name, or "user N" when the user database does not know it.
std::string AccountName(uid_t uid);

// Created 0600 whatever the umask, written whole to a unique temporary name beside it, flushed
// and renamed into place (never rewritten in place); a link in its place is replaced. One that is
// written anew before every use (the launch files) need not survive a crash and is not flushed.
void WriteOwnFile(std::string_view dosPath, std::string_view bytes, bool durable = true);

// Opened without following a link; the open file itself must be a regular file owned by this
// process's user with no write bit for group or others. A missing file is 53 as for any open.
std::string ReadOwnFile(std::string_view dosPath);
// The same, nullopt when nothing of that name is there to open: for a file that is mostly
// absent, without the cost of a failure.
std::optional<std::string> ReadOwnFileIfPresent(std::string_view dosPath);

// Deleted by its name. No sharing hold first: only this user's runs open it, and never through
// the sharing layer. A missing file is 53.
void RemoveOwnFile(std::string_view dosPath);

// A log of one user's own in a host directory, opened to be appended to: the directory must be
// the user's, writable by no other account; the log is opened in it without following a link,
// created 0600, and must be a regular file of the user's that no other account may write. The
// descriptor (close-on-exec), or a RunError whose message says why not.
int OpenOwnLog(const std::string& hostDir, std::string_view name);

// The check that ReadOwnFile makes, for a file opened otherwise (status from fstat).
void CheckOwnStatus(const struct stat& status, std::string_view dosPath);

// The same check on what stands at dosPath now, without opening it (a link is refused as such),
// for a file that is renamed before it is read; nothing when nothing stands there.
void CheckOwnEntry(std::string_view dosPath);

// The directory that holds dosPath: one that other accounts may write must be sticky, or they
// could delete or replace the file. Both routines above make this check.
void CheckOwnDirectory(std::string_view dosPath);

}  // namespace dos
