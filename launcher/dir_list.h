#pragma once
// The current directory as the drawing selection lists it: one 50-character line per entry,
// read in the directory's own order and sorted by name, date or size.
#include <cstdint>
#include <string>
#include <vector>

#include "files/settings_sort.h"
#include "util/file_services.h"

// Indices 0 to 999; one above the last entry is scratch while reading.
inline constexpr int16_t kFileListSize = 1000;
inline constexpr int16_t kMaxDirEntries = 998;

// Files from this size on show their size in kibibytes, rounded up, with a "K".
inline constexpr uint32_t kKibibyteSizeFrom = 100000000;

struct DirEntryFields {
  std::string name;        // 12
  std::string size;        // 8
  std::string date;        // 10, mm-dd-yyyy
  std::string time;        // 8, hh:mm:ss
  std::string attributes;  // 4, ASHR or hyphens
};

// Entries 1 to count are FileListEntry lines in list order. Beside each line lie the entry's
// real size (0 for a directory), which the size field cannot always show, and its host name and
// which file it was, which tell whether the name still stands for the file listed.
struct FileList {
  std::vector<std::string> entries = std::vector<std::string>(kFileListSize);
  std::vector<uint32_t> sizes = std::vector<uint32_t>(kFileListSize);
  std::vector<std::string> hostNames = std::vector<std::string>(kFileListSize);
  std::vector<dos::FileIdentity> identities = std::vector<dos::FileIdentity>(kFileListSize);
  int16_t count = 0;
  bool emptyDirectory = false;  // the list holds only the empty-directory entry
};

DirEntryFields FormatDirEntry(const SearchRecord& record);
// The five fields joined with two blanks: 50 characters.
std::string FileListEntry(const DirEntryFields& fields);
// The line that stands for a directory in which the search finds nothing (48 characters).
std::string EmptyDirectoryEntry();

// Reads the current drive's current directory, at most kMaxDirEntries entries ("." dropped).
void ReadDirList(FileList& list);
// Reorders entries 1 to count by the mode's key and gathers the directories at the front.
void SortDirList(int16_t sortMode, int16_t count, FileList& list);
