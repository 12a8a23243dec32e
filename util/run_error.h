#pragma once
// A run-time failure with its classic numeric code. Each program catches it at its top
// and shows the message that belongs to the code.
#include <exception>

enum RunErrorCode : int {
  kErrOutOfMemory = 7,
  kErrBadFileNumber = 52,
  kErrFileNotFound = 53,
  kErrDeviceIo = 57,
  kErrFileExists = 58,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrBadFileName = 64,
  kErrTooManyFiles = 67,
  kErrPermissionDenied = 70,
  kErrDiskNotReady = 71,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
};

struct RunError : std::exception {
  explicit RunError(int failureCode) : code(failureCode) {}
  const char* what() const noexcept override { return "run-time failure"; }
  int code;
};
