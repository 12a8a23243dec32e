/*
 * Checks the directory list in three stages: the text line of one entry, the sorting of a list,
 * and the reading of real directories. The formatting and sorting tests build their lists in
 * memory from search records, so dates, sizes and order are fixed. The reading tests make files on
 * a temporary site and go through the DOS layer, where the host decides the order, so they sort
 * before comparing or look entries up by name. Lists count from 1 throughout, with each line and
 * its real size at the same index.
 */
#include "launcher/dir_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_site.h"
#include "util/dos/dos_fs.h"
#include "util/strings.h"

namespace {

// Packs a date as DOS does: years since 1980 from bit 9, the month from bit 5, the day below. 15
// March 1993 is 13, 3 and 15, giving 0x1A6F; the seven year bits end at 2107.
uint16_t Date(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

// Seconds are stored in units of two, so an odd second is lost: 7 is kept as 3 and reads back as
// 6.
uint16_t Time(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

SearchRecord Record(std::string name, uint8_t attribute, uint32_t size, uint16_t date,
                    uint16_t time) {
  SearchRecord record;
  record.name = std::move(name);
  record.attribute = attribute;
  record.size = size;
  record.date = date;
  record.time = time;
  return record;
}

SearchRecord File(std::string name, uint32_t size, uint16_t date = Date(1993, 3, 15),
                  uint16_t time = Time(9, 5, 6)) {
  return Record(std::move(name), kAttrArchive, size, date, time);
}

SearchRecord Dir(std::string name, uint16_t date = Date(1993, 3, 15)) {
  return Record(std::move(name), kAttrDirectory, 0, date, Time(12, 0, 0));
}

// The list that reading these entries in this order would give.
FileList ListOf(const std::vector<SearchRecord>& records) {
  // Filled from index 1, as the count is raised before each store. Directories get size 0 whatever
  // their record says.
  FileList list;
  for (const SearchRecord& record : records) {
    ++list.count;
    list.entries[list.count] = FileListEntry(FormatDirEntry(record));
    list.sizes[list.count] = (record.attribute & kAttrDirectory) ? 0 : record.size;
  }
  return list;
}

std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> names;
  // The name field is the first 12 columns, enough for eight characters, a dot and three more.
  for (int i = 1; i <= list.count; ++i) names.push_back(STRIP2(list.entries[i].substr(0, 12)));
  return names;
}

std::vector<std::string> Sorted(int16_t mode, const std::vector<SearchRecord>& records) {
  FileList list = ListOf(records);
  SortDirList(mode, list.count, list);
  return Names(list);
}

using Names_ = std::vector<std::string>;

TEST(FileListEntry, FieldsOfOneEntry) {
  struct Case {
    SearchRecord record;
    std::string line;
  };
  // The size ends at column 22 in every line. 100000000 / 1024 is 97656.25 and shows as 97657K,
  // while 102400000 divides evenly into 100000K. The largest size, 0xFFFFFFFF, must round up to
  // 4194304K without wrapping in 32 bits.
  const Case cases[] = {
      {File("HOUSE.DWG", 1234), "HOUSE.DWG         1234  03-15-1993  09:05:06  A---"},
      {Dir("PROTO", Date(2001, 12, 31)), "PROTO         <DIR>     12-31-2001  12:00:00  ----"},
      {Record("NOTES.TXT", kAttrHidden | kAttrReadOnly, 0, Date(1980, 1, 1), 0),
       "NOTES.TXT            0  01-01-1980  00:00:00  --HR"},
      {Record("SYS.COM", kAttrArchive | kAttrSystem, 7, Date(2107, 12, 31), Time(23, 59, 58)),
       "SYS.COM              7  12-31-2107  23:59:58  AS--"},
      {File("BIG.DWG", 99999999), "BIG.DWG       99999999  03-15-1993  09:05:06  A---"},
      // From 100,000,000 bytes on: kibibytes, rounded up.
      {File("HUGE.DWG", 100000000), "HUGE.DWG        97657K  03-15-1993  09:05:06  A---"},
      {File("HUGER.DWG", 102400000), "HUGER.DWG      100000K  03-15-1993  09:05:06  A---"},
      {File("FULL.DWG", 0xFFFFFFFF), "FULL.DWG      4194304K  03-15-1993  09:05:06  A---"},
  };
  for (const Case& c : cases) {
    std::string line = FileListEntry(FormatDirEntry(c.record));
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.size(), 50u) << c.line;
  }
}

TEST(FileListEntry, EmptyDirectory) {
  EXPECT_EQ(EmptyDirectoryEntry(), "..            <DIR>     \?\?/\?\?/\?\?  ??:??:??  ----");
  EXPECT_EQ(EmptyDirectoryEntry().size(), 48u);
}

const std::vector<SearchRecord> kMixed = {
    Dir(".."),
    File("ZETA.DWG", 300, Date(1995, 6, 1), Time(8, 0, 0)),
    Dir("OLD", Date(1990, 1, 1)),
    File("2ND.DWG", 100, Date(2044, 1, 1), Time(8, 0, 0)),
    File("ALPHA.SCR", 200000000, Date(1980, 1, 1), Time(8, 0, 0)),
    File("BETA.DWG", 99999999, Date(1995, 6, 1), Time(7, 59, 58)),
    Dir("ARCHIVE", Date(2044, 2, 1)),
    File("ANNEX.DWG", 100000000, Date(2107, 12, 31), Time(23, 59, 58)),
};

// Directories come before files in every mode and are ordered by the same key among themselves: by
// date OLD of 1990 precedes ".." of 1993. By size they all count as 0 and stay as listed.
TEST(SortDirList, ByEachMode) {
  struct Case {
    int16_t mode;
    Names_ order;
  };
  const Case cases[] = {
      // Byte order of the name field: "." and digits before letters.
      {kSortName,
       {"..", "ARCHIVE", "OLD", "2ND.DWG", "ALPHA.SCR", "ANNEX.DWG", "BETA.DWG", "ZETA.DWG"}},
      // Oldest first, 2044 and 2107 after every earlier year; equal dates by time.
      {kSortDate,
       {"OLD", "..", "ARCHIVE", "ALPHA.SCR", "BETA.DWG", "ZETA.DWG", "2ND.DWG", "ANNEX.DWG"}},
      // Real sizes, although the largest two show kibibytes.
      {kSortSize,
       {"..", "OLD", "ARCHIVE", "2ND.DWG", "ZETA.DWG", "BETA.DWG", "ANNEX.DWG", "ALPHA.SCR"}},
      // No key: only the gathering of the directories.
      {7, {"..", "OLD", "ARCHIVE", "ZETA.DWG", "2ND.DWG", "ALPHA.SCR", "BETA.DWG", "ANNEX.DWG"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Sorted(c.mode, kMixed), c.order) << "mode " << c.mode;
}

TEST(SortDirList, EqualKeysEndAsTheShellSortLeavesThem) {
  // Gap 2 swaps P and R; gap 1 then never passes R over Q, so the two 1-byte files end in the
  // reverse of their listed order.
  std::vector<SearchRecord> records = {File("P.DWG", 3), File("Q.DWG", 1), File("R.DWG", 1),
                                       File("S.DWG", 2)};
  // Gap 1 also exchanges P and S, 3 against 2, which gives the final order.
  EXPECT_EQ(Sorted(kSortSize, records), (Names_{"R.DWG", "Q.DWG", "S.DWG", "P.DWG"}));
  // Equal dates and times under the date sort keep whatever the passes leave, too.
  EXPECT_EQ(Sorted(kSortDate, records), (Names_{"P.DWG", "Q.DWG", "R.DWG", "S.DWG"}));
}

TEST(SortDirList, OneEntryUnchanged) {
  for (int16_t mode : {kSortName, kSortDate, kSortSize}) {
    FileList list = ListOf({File("ONLY.DWG", 5)});
    std::string before = list.entries[1];
    SortDirList(mode, 1, list);
    EXPECT_EQ(list.entries[1], before);
    EXPECT_EQ(list.sizes[1], 5u);
  }
}

// The shown line cannot give the size back once it is in kibibytes, so every exchange of two lines
// must exchange their sizes too.
TEST(SortDirList, RealSizesTravelWithTheirLines) {
  FileList list = ListOf(kMixed);
  SortDirList(kSortName, list.count, list);
  for (int i = 1; i <= list.count; ++i) {
    std::string name = STRIP2(list.entries[i].substr(0, 12));
    uint32_t expected = 0;
    for (const SearchRecord& r : kMixed) {
      if (r.name == name) expected = r.size;
    }
    EXPECT_EQ(list.sizes[i], expected) << name;
  }
}

class ReadDirListTest : public TempSite {
 protected:
  // A sparse file, so that sizes beyond what the field shows cost no disk.
  void MakeSparseFile(const std::string& relative, off_t size, time_t modified) {
    int fd = open(Host(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    // The first time is that of access, the second that of modification. They are set after
    // ftruncate, which would otherwise leave the current time on the file.
    timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
  }
};

TEST_F(ReadDirListTest, SubdirectoryStartsWithParentAndDropsItself) {
  MakeDir("c/jobs");
  MakeDir("c/jobs/proto");
  MakeFile("c/jobs/house.dwg", 1234, LocalTime(1993, 3, 15, 9, 5, 7));
  MakeFile("c/jobs/.invisible", 1, LocalTime(1993, 3, 15, 9, 5, 7));
  MakeFile("c/jobs/a long name.dwg", 1, LocalTime(1993, 3, 15, 9, 5, 7));
  dos::ChangeDirectory("\\JOBS");

  FileList list;
  ReadDirList(list);
  ASSERT_EQ(list.count, 5);
  EXPECT_FALSE(list.emptyDirectory);
  EXPECT_EQ(list.entries[1].substr(0, 24), "..            <DIR>     ");
  std::vector<std::string> names = Names(list);
  // The host gives directory entries in no fixed order, so all but the leading ".." are sorted;
  // "~" comes after the letters.
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (Names_{"..", "ALON~59P.DWG", "HOUSE.DWG", "PROTO", "~RPW.INV"}));
  for (int i = 1; i <= 5; ++i) {
    if (list.entries[i].starts_with("HOUSE.DWG")) {
      // The file was written at second 7, which DOS time holds as 6.
      EXPECT_EQ(list.entries[i], "HOUSE.DWG         1234  03-15-1993  09:05:06  A---");
      EXPECT_EQ(list.sizes[i], 1234u);
    }
  }
}

// A root has no ".." entry, so an empty one would leave nothing to show. The placeholder counts as
// one entry, and the flag tells it from a real one.
TEST_F(ReadDirListTest, EmptyRootGivesTheEmptyDirectoryEntry) {
  dos::SelectDrive('F');
  FileList list;
  ReadDirList(list);
  EXPECT_EQ(list.count, 1);
  EXPECT_TRUE(list.emptyDirectory);
  EXPECT_EQ(list.entries[1], EmptyDirectoryEntry());
}

TEST_F(ReadDirListTest, ReadOnlyFileAndRealSizeOfAHugeFile) {
  MakeSparseFile("c/huge.dwg", 3000000000, LocalTime(2050, 7, 1, 10, 0, 0));
  MakeFile("c/locked.dwg", 10, LocalTime(2000, 1, 1, 0, 0, 0));
  chmod(Host("c/locked.dwg").c_str(), 0444);
  FileList list;
  ReadDirList(list);
  ASSERT_EQ(list.count, 2);
  SortDirList(kSortName, list.count, list);
  // 3000000000 / 1024 is 2929687.5, rounded up. The byte count is beyond a signed 32-bit integer,
  // so the sizes must stay unsigned.
  EXPECT_EQ(list.entries[1], "HUGE.DWG      2929688K  07-01-2050  10:00:00  A---");
  EXPECT_EQ(list.sizes[1], 3000000000u);
  // The owner may not write it; root may, but the layer goes by the permission bits.
  EXPECT_EQ(list.entries[2].substr(46), "A--R");
}

TEST_F(ReadDirListTest, AtMost998EntriesAndNoOverrun) {
  MakeDir("c/many");
  // With ".." that makes 1006 entries, more than the list takes.
  for (int i = 0; i < 1005; ++i) {
    MakeFile("c/many/f" + std::to_string(i) + ".dwg", i, time(nullptr));
  }
  dos::ChangeDirectory("\\MANY");
  FileList list;
  ReadDirList(list);
  EXPECT_EQ(list.count, kMaxDirEntries);
  EXPECT_EQ(list.entries.size(), static_cast<size_t>(kFileListSize));
  EXPECT_TRUE(list.entries[kMaxDirEntries + 1].empty());
  SortDirList(kSortSize, list.count, list);
  // Starts with the pair 2 and 3, as entry 1 is the parent directory, which leads whatever the
  // sizes are.
  for (int i = 3; i <= list.count; ++i) EXPECT_LE(list.sizes[i - 1], list.sizes[i]);
}

}  // namespace
