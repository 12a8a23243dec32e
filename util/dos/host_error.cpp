/*
 * Turns an errno into one of two numberings, the run-time failure codes or the platform's error
 * codes. Both translators first let an EIO on a network mount become ENOTCONN, then ask for a
 * device error, and only then go through a switch of their own. The throwing functions end in
 * HostFailure, which joins the code with the host path and the cause. A caller that holds a
 * descriptor has the mount found by its id, so this works without a path.
 */
#include "util/dos/host_error.h"

#include <sys/stat.h>

#include <cerrno>

#include "util/dos/failure_cause.h"
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace dos {
namespace {

// Device error numbers of the DOS critical-error handler, -1 for a host error that is not one.
int DeviceError(int hostError) {
  switch (hostError) {
    case EROFS:
      return kDeviceWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOLINK:
    case ECOMM:
    case EREMOTEIO:
      return kDeviceNotReady;
    case EIO:
      return kDeviceGeneralFailure;
    default:
      return -1;
  }
}

// A soft network mount whose server does not answer gives EIO: the drive is not ready, as
// opposed to a failing local disk.
int NetworkAware(int hostError, bool onNetwork) {
  return hostError == EIO && onNetwork ? ENOTCONN : hostError;
}

// The table is read only for an I/O error, which is rare.
int NetworkAware(int hostError, const std::string& hostPath, MountTable mounts) {
  if (hostError != EIO) return hostError;
  return NetworkAware(hostError, OnNetworkMount(mounts ? *mounts : ThisMountTable(), hostPath));
}

}  // namespace

bool ParentIsDirectory(const std::string& hostPath) {
  struct stat st;
  // A path without a slash, the empty one included, counts as having no directory, so ENOENT on it
  // becomes path not found.
  return hostPath.find('/') != std::string::npos &&
         stat(HostParentOf(hostPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int RunErrorCodeOf(int hostError, const std::string& hostPath, MountTable mounts) {
  hostError = NetworkAware(hostError, hostPath, mounts);
  // Only not-ready is taken from the device errors here: EROFS goes on to the switch as a
  // path/file access error, and EIO on a local disk reaches the default.
  if (DeviceError(hostError) == kDeviceNotReady) return kErrDiskNotReady;
  switch (hostError) {
    case ENOENT:
      return ParentIsDirectory(hostPath) ? kErrFileNotFound : kErrPathNotFound;
    case ENOTDIR:
    case ELOOP:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:  // no sharing conflict: nothing is retried and the cause says read-only
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return kErrPathFileAccess;
    case EAGAIN:
      return kErrPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kErrBadFileName;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    case ENOMEM:
      return kErrOutOfMemory;
    case EBADF:
      return kErrBadFileNumber;
    default:
      return kErrDeviceIo;
  }
}

RunError HostFailure(int hostError, const std::string& hostPath) {
  RunError failure(RunErrorCodeOf(hostError, hostPath));
  failure.hostPath = hostPath;
  failure.cause = HostCause(hostError, hostPath);
  return failure;
}

void ThrowHostError(int hostError, const std::string& hostPath) {
  throw HostFailure(hostError, hostPath);
}

void ThrowHandleError(int hostError, int fd, const std::string& hostPath, MountTable mounts) {
  if (hostError == EIO) {
    bool onNetwork = MountIdOnNetwork(mounts ? *mounts : ThisMountTable(), MountIdOf(fd));
    hostError = NetworkAware(hostError, onNetwork);
  }
  // An error turned into ENOTCONN passes the later check by path untouched; a remaining EIO is
  // checked once more there, against this process's own table.
  throw HostFailure(hostError, hostPath);
}

int CriticalErrorGuard(int hostError, const std::string& hostPath, MountTable mounts) {
  hostError = NetworkAware(hostError, hostPath, mounts);
  int device = DeviceError(hostError);
  // Zero is a real device number, write-protected, so the test must include it: EROFS gives 19 + 0
  // = 19, ETIMEDOUT 19 + 2 = 21, a local EIO 19 + 12 = 31.
  if (device >= 0) return kDosDeviceErrorBase + device;
  switch (hostError) {
    case ENOENT:
      return ParentIsDirectory(hostPath) ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EINVAL:
      return kDosPathNotFound;
    case EXDEV:
      return kDosNotSameDevice;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    case ENOMEM:
      return kDosOutOfMemory;
    // Refusals, existing names and a full disk all end here, since these codes do not tell them
    // apart.
    default:
      return kDosAccessDenied;
  }
}

}  // namespace dos
