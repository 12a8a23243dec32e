#pragma once
// A run-time failure with its classic numeric code. Each program catches it at its top
// and shows the message that belongs to the code. Every code the programs use is named here.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

// The run-time failure codes.
enum RunErrorCode : int {
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrTypeMismatch = 13,
  kErrOutOfStringSpace = 14,
  kErrDeviceTimeout = 24,
  kErrDeviceFault = 25,
  kErrInternal = 51,
  kErrBadFileNumber = 52,
  kErrFileNotFound = 53,
  kErrBadFileMode = 54,  // reading from a file opened for writing only, or the reverse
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
  // Our own, outside the classic numbers: each comes with a message that says what is wrong.
  kErrSettings = 100,  // the configuration: shown on its own screen, not as a run-time failure
  kErrUsage = 101,     // a wrong command line: the command-line tools end with status 2
  kErrRefused = 102,   // a request that a tool turns down, for the reason its message gives
};

// The platform's error codes, returned by the services that return codes (0 is success).
enum PlatformErrorCode : int {
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyFiles = 4,
  kDosAccessDenied = 5,
  kDosOutOfMemory = 8,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosDeviceErrorBase = 19,  // 19 + the device error number below
};

// Device error numbers of the critical-error handler.
enum DeviceErrorNumber : int {
  kDeviceWriteProtected = 0,
  kDeviceNotReady = 2,
  kDeviceGeneralFailure = 12,
};

// detail, when given, says more than the code's own text (the file or the option named, a
// refusal explained) and is shown in its place.
struct RunError : std::exception {
  explicit RunError(int failureCode) : code(failureCode) {}
  RunError(int failureCode, std::string text) : code(failureCode), detail(std::move(text)) {}
  const char* what() const noexcept override {
    return detail.empty() ? "run-time failure" : detail.c_str();
  }
  int code;
  std::string detail;
  std::string path;  // the DOS path that failed, when known: the messages name it
  // The host path that failed and the cause as the system states it, when known: the line
  // that follows the message names them.
  std::string hostPath;
  std::string cause;
};

// A failure on the DOS path dosPath.
inline RunError PathError(int failureCode, std::string dosPath) {
  RunError failure(failureCode);
  failure.path = std::move(dosPath);
  return failure;
}

// Names dosPath in a failure that passes through, unless an inner operation named its own.
template <typename Operation>
auto NamingPath(std::string_view dosPath, Operation operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (RunError& failure) {
    if (failure.path.empty()) failure.path = std::string(dosPath);
    throw;
  }
}
