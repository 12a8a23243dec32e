/*
 * Builds the texts shown for a RunError in two independent parts: the message, from the failure's
 * own detail or the code table, and the cause, from the paths and the system's words. Either can
 * be printed without the other, and CutAtStart shortens a line to a given width.
 */
#include "shared/failure_message.h"

#include <string_view>

#include "util/run_error.h"

namespace {

struct CodeText {
  int code;
  std::string_view text;
};

constexpr CodeText kMessages[] = {
    {kErrOutOfMemory, "out of memory"},    {kErrOutOfStringSpace, "out of string space"},
    {kErrDeviceTimeout, "device timeout"}, {kErrDeviceFault, "device fault"},
    {kErrInternal, "internal error"},      {kErrBadFileNumber, "bad file name or number"},
    {kErrFileNotFound, "file not found"},  {kErrDeviceIo, "device I/O error"},
    {kErrDiskFull, "disk full"},           {kErrBadFileName, "bad file name"},
    {kErrDiskNotReady, "disk not ready"},  {kErrPathFileAccess, "path/file access error"},
    {kErrPathNotFound, "path not found"},
};

}  // namespace

std::string FailureMessage(int code) {
  for (const CodeText& entry : kMessages) {
    if (entry.code == code) return std::string(entry.text);
  }
  // A number is printed with a blank in place of the plus sign.
  return (code < 0 ? "Error " : "Error  ") + std::to_string(code);
}

std::string FailureMessage(const RunError& failure) {
  if (!failure.detail.empty()) return failure.detail;
  std::string text = FailureMessage(failure.code);
  bool missing = failure.code == kErrFileNotFound || failure.code == kErrPathNotFound;
  if (missing && !failure.path.empty()) text += ": " + failure.path;
  return text;
}

std::string FailureCause(const RunError& failure) {
  if (failure.cause.empty()) return {};
  std::string place = failure.path;
  if (!failure.hostPath.empty()) {
    // The host path gets brackets only after a DOS path: "F:\A" and "/srv/a" give "F:\A (/srv/a)",
    // while "/srv/a" alone stays bare.
    place += (place.empty() ? "" : " (") + failure.hostPath + (place.empty() ? "" : ")");
  }
  return place.empty() ? failure.cause : place + ": " + failure.cause;
}

std::string CutAtStart(std::string_view line, size_t width) {
  constexpr std::string_view kLeftOut = "...";
  if (line.size() <= width) return std::string(line);
  // There is no room for the dots and a character besides: at width 3 or less just the last
  // characters are kept.
  if (width <= kLeftOut.size()) return std::string(line.substr(line.size() - width));
  // With width 10, a line of 15 characters gives the dots and its last 7.
  return std::string(kLeftOut) + std::string(line.substr(line.size() - (width - kLeftOut.size())));
}
