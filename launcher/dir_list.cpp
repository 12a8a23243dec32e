/*
 * Reads the current directory into fixed-width lines and sorts them. ReadDirList fills four
 * parallel arrays from index 1 on, and each later move must keep them in step. SortDirList then
 * works largely on the text of the lines, cutting name, date and time out of their columns, so the
 * field positions here and the widths that FormatDirEntry produces have to agree. Sizes are
 * compared as numbers from their own array.
 */
#include "launcher/dir_list.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "util/calendar.h"
#include "util/dos_date.h"
#include "util/strings.h"

namespace {

constexpr std::string_view kDirSize = "<DIR>   ";
constexpr std::string_view kFieldGap = "  ";
constexpr uint8_t kListedAttributes = 0x17;  // read-only, hidden, system, directory

// Field positions in a FileListEntry, from 0.
constexpr size_t kNameAt = 0, kNameWidth = 12;
constexpr size_t kSizeAt = 14, kSizeWidth = 8;
constexpr size_t kDateAt = 24, kDateWidth = 10;
constexpr size_t kTimeAt = 36, kTimeWidth = 8;

// Pads but does not cut: a longer text would push the later fields out of their columns.
std::string PadRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Right-aligned in the field's 8 columns: bytes, or from kKibibyteSizeFrom on kibibytes
// rounded up with a K. Digits written directly: this runs once per listed entry.
std::string SizeField(uint32_t size) {
  std::string text(kSizeWidth, ' ');
  uint64_t value = size;
  size_t at = kSizeWidth;
  if (size >= kKibibyteSizeFrom) {
    // The sum is made in 64 bits, as it could overflow 32. 100000000 bytes become 97657K, and the
    // largest 32-bit size becomes 4194304K, which just fills the 8 columns.
    value = (value + 1023) / 1024;
    text[--at] = 'K';
  }
  // Digits are written from the right, and the loop runs at least once, so that size 0 shows as
  // "0".
  do {
    text[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && at > 0);
  return text;
}

std::string_view Field(const std::string& entry, size_t at, size_t width) {
  // The start is limited to the length because substr throws when it begins past the end; a line
  // that is too short gives an empty field.
  return std::string_view(entry).substr(std::min(at, entry.size()), width);
}

bool IsDirectoryEntry(const std::string& entry) {
  return Field(entry, kSizeAt, kSizeWidth) == kDirSize;
}

uint16_t PackedDate(const std::string& entry) {
  // The date stands in the line with the month first, so its text would not sort by year; it is
  // parsed and packed for comparing.
  DateParts date = ParseDate(Field(entry, kDateAt, kDateWidth));
  return PackDosDate(date.month, date.day, date.year);
}

// Packed dates compare as unsigned 16-bit numbers, which orders the years 1980 to 2107.
bool OutOfOrder(int16_t sortMode, const FileList& list, int a, int b) {
  const std::string& first = list.entries[a];
  const std::string& second = list.entries[b];
  switch (sortMode) {
    case kSortName:
      // char_traits<char> compares bytes as unsigned values.
      return Field(first, kNameAt, kNameWidth) > Field(second, kNameAt, kNameWidth);
    case kSortDate: {
      uint16_t dateA = PackedDate(first), dateB = PackedDate(second);
      if (dateA != dateB) return dateB < dateA;
      return TimeToSeconds(Field(first, kTimeAt, kTimeWidth)) >
             TimeToSeconds(Field(second, kTimeAt, kTimeWidth));
    }
    case kSortSize:
      return list.sizes[a] > list.sizes[b];
    default:
      return false;
  }
}

// All four arrays change together. If one were left out, a line would show one file while its host
// name or identity belonged to another.
void SwapEntries(FileList& list, int a, int b) {
  std::swap(list.entries[a], list.entries[b]);
  std::swap(list.sizes[a], list.sizes[b]);
  std::swap(list.hostNames[a], list.hostNames[b]);
  std::swap(list.identities[a], list.identities[b]);
}

// Moves entry from to position to (to <= from), the entries between moving one higher.
void MoveEntryDown(FileList& list, int from, int to) {
  for (int i = from; i > to; --i) SwapEntries(list, i, i - 1);
}

}  // namespace

DirEntryFields FormatDirEntry(const SearchRecord& record) {
  DirEntryFields fields;
  fields.name = PadRight(SearchName(record), kNameWidth);
  fields.size = SizeField(static_cast<uint32_t>(SearchSize(record)));
  fields.date = SearchDate(record);
  fields.time = SearchTime(record);
  uint8_t attribute = SearchAttribute(record);
  fields.attributes = "----";
  if (attribute & kAttrArchive) fields.attributes[0] = 'A';
  if (attribute & kAttrSystem) fields.attributes[1] = 'S';
  if (attribute & kAttrHidden) fields.attributes[2] = 'H';
  if (attribute & kAttrReadOnly) fields.attributes[3] = 'R';
  // Replaces the number written above. SortDirList and the selection screen recognise a directory
  // by this text in the size column.
  if (attribute & kAttrDirectory) fields.size = kDirSize;
  return fields;
}

std::string FileListEntry(const DirEntryFields& fields) {
  std::string line;
  line.reserve(50);
  for (const std::string* field :
       {&fields.name, &fields.size, &fields.date, &fields.time, &fields.attributes}) {
    if (!line.empty()) line += kFieldGap;
    line += *field;
  }
  return line;
}

std::string EmptyDirectoryEntry() {
  return FileListEntry(
      {"..          ", std::string(kDirSize), "\?\?/\?\?/\?\?", "??:??:??", "----"});
}

void ReadDirList(FileList& list) {
  // Clears everything from an earlier directory, so nothing old remains above the new count.
  list = FileList{};
  SearchRecord record;
  int error = FindFirst(record, "*.*", kListedAttributes);
  bool first = true;
  while (error == 0 && list.count < kMaxDirEntries) {
    // "." is dropped just when it comes first; ".." stays in the list as the way up.
    if (!first || STRIP2(SearchName(record)) != ".") {
      ++list.count;
      list.entries[list.count] = FileListEntry(FormatDirEntry(record));
      bool directory = (SearchAttribute(record) & kAttrDirectory) != 0;
      // A directory's size is set to 0 whatever the search reports.
      list.sizes[list.count] = directory ? 0 : static_cast<uint32_t>(SearchSize(record));
      list.hostNames[list.count] = SearchHostName(record);
      list.identities[list.count] = SearchIdentity(record);
    }
    first = false;
    error = FindNext(record);
  }
  // A search that fails at once ends up here too, so the list has at least one line to put the bar
  // on.
  if (list.count == 0) {
    list.entries[1] = EmptyDirectoryEntry();
    list.count = 1;
    list.emptyDirectory = true;
  }
}

void SortDirList(int16_t sortMode, int16_t count, FileList& list) {
  // A Shell sort made of bubble passes: for 10 entries the gaps are 5, 2 and 1. Entries with equal
  // keys may change their order.
  for (int gap = count / 2; gap > 0; gap /= 2) {
    int limit = count - gap;
    int lastSwap;
    do {
      lastSwap = 0;
      for (int i = 1; i <= limit; ++i) {
        if (OutOfOrder(sortMode, list, i, i + gap)) {
          SwapEntries(list, i, i + gap);
          lastSwap = i;
        }
      }
      // Pairs beyond the last swap are already in order, so the next pass can stop earlier; with
      // no swap the limit drops below 1 and the loop ends.
      limit = lastSwap - gap;
    } while (lastSwap != 0);
  }
  int next = 1;
  for (int i = 1; i <= count; ++i) {
    // next never passes i, so each directory moves towards the front, and directories and files
    // both keep the order just sorted.
    if (IsDirectoryEntry(list.entries[i])) MoveEntryDown(list, i, next++);
  }
}
