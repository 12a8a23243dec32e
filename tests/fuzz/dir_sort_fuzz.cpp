// The drawing list's sort: any entries, in any mode, come back as the same entries with the
// directories first and each group ascending by the mode's key (names as bytes, dates as
// unsigned packed dates and then times, sizes by the real size).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/dir_list.h"
#include "tests/fuzz/fuzz_drive.h"
#include "util/calendar.h"
#include "util/dos_date.h"

namespace {

constexpr size_t kEntryBytes = 12;  // attribute, size 4, date 2, time 2, name 3

struct Key {
  bool directory;
  std::string name;
  uint16_t date;
  int32_t seconds;
  uint32_t size;
};

Key KeyOf(const FileList& list, int i) {
  const std::string& line = list.entries[i];
  DateParts date = ParseDate(line.substr(24, 10));
  return {line.compare(14, 8, "<DIR>   ") == 0, line.substr(0, 12),
          PackDosDate(date.month, date.day, date.year), TimeToSeconds(line.substr(36, 8)),
          list.sizes[i]};
}

bool Before(int16_t mode, const Key& a, const Key& b) {
  if (mode == kSortName) return a.name < b.name;
  if (mode == kSortDate) return a.date != b.date ? a.date < b.date : a.seconds < b.seconds;
  return a.size < b.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int16_t mode = static_cast<int16_t>(1 + data[0] % 3);
  FileList list;
  std::vector<std::string> before;
  for (size_t at = 1; at + kEntryBytes <= size && list.count < kMaxDirEntries; at += kEntryBytes) {
    SearchRecord record;
    const uint8_t* e = data + at;
    record.attribute = e[0] & 0x37;
    std::memcpy(&record.size, e + 1, 4);
    record.date = static_cast<uint16_t>(e[5] | e[6] << 8);
    // Valid months, days and even seconds, as the directory search gives them.
    record.date =
        static_cast<uint16_t>((record.date & 0xFE00) | (1 + e[5] % 12) << 5 | (1 + e[6] % 28));
    record.time = static_cast<uint16_t>((e[7] % 24) << 11 | (e[8] % 60) << 5 | e[8] % 30);
    record.name = std::string(1, static_cast<char>('A' + e[9] % 26)) +
                  static_cast<char>('0' + e[10] % 10) + static_cast<char>('A' + e[11] % 4);
    ++list.count;
    list.entries[list.count] = FileListEntry(FormatDirEntry(record));
    list.sizes[list.count] = (record.attribute & kAttrDirectory) ? 0 : record.size;
    before.push_back(list.entries[list.count] + std::to_string(list.sizes[list.count]));
  }
  if (list.count == 0) return 0;
  SortDirList(mode, list.count, list);

  std::vector<std::string> after;
  for (int i = 1; i <= list.count; ++i)
    after.push_back(list.entries[i] + std::to_string(list.sizes[i]));
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  if (before != after) abort();
  for (int i = 2; i <= list.count; ++i) {
    Key a = KeyOf(list, i - 1), b = KeyOf(list, i);
    if (b.directory && !a.directory) abort();
    if (a.directory == b.directory && Before(mode, b, a)) abort();
  }
  return 0;
}
