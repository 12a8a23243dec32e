#include "files/pending_store.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "shared/text_file.h"
#include "util/calendar.h"
#include "util/file_services.h"
#include "util/run_error.h"

namespace {

constexpr size_t kRecordLines = 8;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEndingKey = "Ending=";  // "stop 2026-03-04 11:40:30"
constexpr uint8_t kFilesOnly = 0;

std::string ValueAfter(std::string_view line, std::string_view key) {
  return line.starts_with(key) ? std::string(line.substr(key.size())) : std::string();
}

}  // namespace

std::string FormPendingBooking(const PendingBooking& booking) {
  std::vector<std::string_view> lines = SplitLines(booking.record, kRecordLines);
  std::string bytes;
  for (std::string_view line : lines) {
    bytes += line;
    bytes += kLineEnd;
  }
  bytes += std::string(kEndingKey) + (booking.lunch ? "lunch " : "stop ") + booking.endDate + " " +
           booking.endTime + std::string(kLineEnd);
  return bytes;
}

PendingBooking ParsePendingBooking(std::string_view bytes) {
  std::vector<std::string_view> lines = SplitLines(bytes, kRecordLines + 1);
  if (lines.size() < kRecordLines) throw RunError(kErrInputPastEnd);
  PendingBooking booking;
  for (size_t i = 0; i < kRecordLines; ++i) {
    booking.record += std::string(lines[i]) + std::string(kLineEnd);
  }
  std::string ending =
      lines.size() > kRecordLines ? ValueAfter(lines[kRecordLines], kEndingKey) : "";
  // "stop yyyy-mm-dd hh:mm:ss" or "lunch ...": anything else is an end not known.
  size_t blank = ending.find(' ');
  if (blank == std::string::npos || ending.size() != blank + 20) return booking;
  booking.lunch = ending.substr(0, blank) == "lunch";
  booking.endDate = ending.substr(blank + 1, 10);
  booking.endTime = ending.substr(blank + 12, 8);
  // Booked on a day that never was, the time would land where no report finds it.
  if (!ParseDateText(booking.endDate)) {
    throw RunError(kErrTypeMismatch, "its end date " + booking.endDate + " is no date");
  }
  return booking;
}

// One search for everything: every run of the logger makes it.
PendingStore FindPendingStore(std::string_view tempDir) {
  PendingStore store;
  SearchRecord search;
  std::string pattern = std::string(tempDir) + "*.*";
  for (int code = FindFirst(search, pattern, kFilesOnly); code == 0; code = FindNext(search)) {
    std::string name = SearchName(search);
    if (name == kClaimFileName) store.claimLeft = true;
    std::string_view extension = std::string_view(name).substr(name.rfind('.') + 1);
    if (extension != kPendingExtension && extension != kUnconfirmedExtension) continue;
    store.files.push_back({std::string(tempDir) + name, extension == kUnconfirmedExtension});
  }
  std::sort(store.files.begin(), store.files.end(),
            [](const PendingFile& a, const PendingFile& b) { return a.dosPath < b.dosPath; });
  return store;
}

std::string FreshPendingName(std::string_view tempDir, std::string_view extension) {
  static unsigned counter = 0;
  for (;;) {
    auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    uint64_t seed = now ^ (static_cast<uint64_t>(getpid()) << 20) ^ (++counter * 0x9E3779B9u);
    char name[16];
    snprintf(name, sizeof name, "P%07X.", static_cast<unsigned>(seed & 0xFFFFFFF));
    std::string path = std::string(tempDir) + name + std::string(extension);
    if (!FileExists(path) && !FileExists(WithExtension(path, kPendingExtension)) &&
        !FileExists(WithExtension(path, kUnconfirmedExtension))) {
      return path;
    }
  }
}

std::string WithExtension(std::string_view dosPath, std::string_view extension) {
  return std::string(dosPath.substr(0, dosPath.rfind('.') + 1)) + std::string(extension);
}
