#pragma once
// The directory and drive services of DOS, over the DOS layer of util/dos.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/dos/dir_search.h"

bool FileExists(std::string_view name);
bool DirectoryExists(std::string_view path);

inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// The entry found, and the search state that the caller keeps between FindFirst and FindNext.
struct SearchRecord {
  uint8_t attribute = 0;
  uint16_t time = 0;  // bits 11-15 hours, 5-10 minutes, 0-4 seconds / 2
  uint16_t date = 0;  // bits 9-15 year - 1980, 5-8 month, 0-4 day
  uint32_t size = 0;
  std::string name;            // upper case 8.3 name: the host name's own, or its alias
  std::string hostName;        // the entry's own name on the host
  dos::FileIdentity identity;  // which file it was when found
  // Search state of the DOS layer: the matching host names and their DOS names, read once by
  // FindFirst.
  std::string hostDir;
  std::vector<std::string> hostNames;
  std::vector<std::string> dosNames;
  uint8_t mask = 0;
  uint32_t position = 0;
  dos::UserIds user;
};

// Error codes of the platform: 0 success, 2, 3, 18 no more files, 19-31 device errors.
int FindFirst(SearchRecord& record, std::string_view pattern, uint8_t mask);
int FindNext(SearchRecord& record);
uint8_t SearchAttribute(const SearchRecord& record);
std::string SearchDate(const SearchRecord& record);  // mm-dd-yyyy
std::string SearchTime(const SearchRecord& record);  // hh:mm:ss
std::string SearchName(const SearchRecord& record);
// The host's own name of the entry found, and which file it was, so that what was found can be
// told from what stands under its name later.
std::string SearchHostName(const SearchRecord& record);
dos::FileIdentity SearchIdentity(const SearchRecord& record);
int32_t SearchSize(const SearchRecord& record);

char CurrentDrive();
std::string CurrentDirectory(std::string_view drive);  // "\" + directory; empty if unreadable
void SetDrive(std::string_view drive);
int RenameFile(std::string_view oldName, std::string_view newName);
// The running program's DOS path in upper case; empty when it lies on no mapped drive.
std::string ProgramPath();
// The same with the names in the case that the host gives them.
std::string ProgramPathAsNamed();
