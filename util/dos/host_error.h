#pragma once
// Host errors (errno) as the classic run-time failure codes and as the platform's error codes.
#include <string>
#include <vector>

#include "util/dos/mount_check.h"

#include "util/run_error.h"

namespace dos {

// An I/O error on a network mount is a drive that is not ready: told from mounts when given,
// else from this process's mount table.
using MountTable = const std::vector<MountEntry>*;

// The run-time failure code of a failed file operation on hostPath.
int RunErrorCodeOf(int hostError, const std::string& hostPath, MountTable mounts = nullptr);
// The failure itself, with the host path and the cause (failure_cause.h).
RunError HostFailure(int hostError, const std::string& hostPath);
[[noreturn]] void ThrowHostError(int hostError, const std::string& hostPath);
// The same for an operation on an open descriptor, of the file at hostPath when known.
[[noreturn]] void ThrowHandleError(int hostError, int fd, const std::string& hostPath = {},
                                   MountTable mounts = nullptr);

// The platform's error code (2, 3, 5, 17, 19-31) of a failed operation on hostPath, for the
// services that return codes. Device errors become 19 + the device error number (0
// write-protected, 2 drive not ready, 12 general failure); nothing ever prompts.
int CriticalErrorGuard(int hostError, const std::string& hostPath, MountTable mounts = nullptr);

// Whether the directory that holds hostPath exists, which tells a missing file from a missing
// directory on the way.
bool ParentIsDirectory(const std::string& hostPath);

}  // namespace dos
