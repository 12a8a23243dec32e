#pragma once
// Whole-file rewrites that never leave a half-written file: the new contents go to a temporary
// file beside the target, which is flushed to the disk and renamed over it. At every instant
// either the old or the new file stands whole. Failures throw RunError with the classic codes.
#include <string>
#include <string_view>

namespace dos {

// Writes bytes to tempDosPath (a unique name beside the target when empty), gives it the mode
// and group of the file it replaces (and its owner, when root replaces it) (a new file: its
// directory's, inherited_mode.h), less the read and write bits not in allowed, flushes it, renames
// it over dosPath and flushes the directory. dosPath is not opened through OpenShared, so the
// caller may hold it open, denying others, meanwhile.
void SafeReplace(std::string_view dosPath, std::string_view bytes,
                 std::string_view tempDosPath = {}, unsigned allowed = 0666);

// The same on host paths, for files off the drives. A file that is not durable is of no use
// after a crash (it lives for one session, or is written anew before every use): it is still
// replaced whole by the rename, but neither it nor its directory is flushed to the disk, which
// costs about a millisecond each.
void SafeReplaceHost(const std::string& hostPath, std::string_view bytes,
                     const std::string& tempHostPath = {}, unsigned allowed = 0666,
                     bool durable = true);

// The same for a file of one user's own: 0600 whatever the umask and the file it replaces.
void ReplaceOwnHost(const std::string& hostPath, std::string_view bytes, bool durable = true);

}  // namespace dos
