/*
 * Builds a sample directory tree on the host, then enters it and maps DOS drive letters onto host
 * directories.
 */
#include "temp_drive.h"

#include <stdlib.h>
#include <unistd.h>

void TempDrive::SetUp() {
  TempSite::SetUp();
  MakeDir("c/Jobs");
  MakeDir("c/Jobs/A1");
  MakeDir("c/Jobs/A1/Sub");
  MakeDir("c/ToolS");
  MakeDir("c/longdirectoryname");
  MakeFile("c/Jobs/A1/House.DWG", 1234, LocalTime(1993, 3, 15, 9, 5, 7));
  MakeFile("c/Jobs/A1/plan.dwg", 0, LocalTime(2001, 12, 31, 23, 59, 59));
  // 1975 lies before 1980, the first year a DOS date can hold.
  MakeFile("c/Jobs/A1/Notes", 10, LocalTime(1975, 6, 1, 12, 0, 0));
  MakeFile("c/Jobs/A1/verylongname.dwg", 5, LocalTime(2000, 1, 1, 0, 0, 0));
  MakeFile("c/Jobs/A1/.hidden", 5, LocalTime(2000, 1, 1, 0, 0, 0));
  MakeFile("c/Jobs/A1/a b.dwg", 5, LocalTime(2000, 1, 1, 0, 0, 0));
  MakeFile("c/autoexec.bat", 77, LocalTime(1990, 1, 2, 3, 4, 5));
  unsetenv("TARVELIN_SHARE_RETRY_MS");
  // Needs the directories made above; a failure returns here, before the drives are mapped.
  ASSERT_EQ(chdir(Host("c/Jobs/A1").c_str()), 0);
  UseDrives("C=" + Host("c") + ";f=" + Host("f"));
}

void TempDrive::TearDown() {
  // The environment outlives the fixture, so a test's value would reach later tests.
  unsetenv("TARVELIN_SHARE_RETRY_MS");
  TempSite::TearDown();
}
