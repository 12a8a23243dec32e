// What a run keeps of the host directories it looked at: a short run trusts it until it changes
// something itself; a long-lived program sees every change at once.
#include "util/dos/host_dirs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/temp_site.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_state.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/file_services.h"

namespace {

class HostDirs : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    MakeDir("c/jobs");
  }
  // The host path that a DOS path names, empty when nothing is there.
  static std::string Found(const char* dosPath) {
    std::optional<dos::HostEntry> entry = dos::FindHostEntry(dosPath);
    return entry ? entry->path : "";
  }
};

// plan.dwg shows as PLAN.DWG only through its directory's listing.
TEST_F(HostDirs, ALongLivedProgramSeesAFileMadeBehindItsBack) {
  EXPECT_EQ(Found("C:\\JOBS\\PLAN.DWG"), "");
  WriteHostFile(Host("c/jobs/plan.dwg"), "x");
  EXPECT_EQ(Found("C:\\JOBS\\PLAN.DWG"), Host("c/jobs/plan.dwg"));
}

TEST_F(HostDirs, ATrustedRunKeepsWhatItFoundUntilItsOwnChanges) {
  int failed = InChild([&] {
    dos::TrustHostDirsForRun();
    // Each check in turn; the child's status names the first that fails.
    int step = 0;
    auto check = [&](bool holds) { return ++step, holds; };
    if (!check(Found("C:\\JOBS\\PLAN.DWG").empty())) return step;
    WriteHostFile(Host("c/jobs/plan.dwg"), "x");
    if (!check(Found("C:\\JOBS\\PLAN.DWG").empty())) return step;  // not looked at again
    dos::ReloadState();
    if (!check(Found("C:\\JOBS\\PLAN.DWG") == Host("c/jobs/plan.dwg"))) return step;
    if (!check(RenameFile("C:\\JOBS\\PLAN.DWG", "C:\\JOBS\\HOUSE.DWG") == 0)) return step;
    if (!check(Found("C:\\JOBS\\PLAN.DWG").empty())) return step;
    if (!check(Found("C:\\JOBS\\HOUSE.DWG") == Host("c/jobs/HOUSE.DWG"))) return step;
    if (!check(!DirectoryExists("C:\\JOBS\\SUB"))) return step;
    dos::MakeDirectory("C:\\JOBS\\SUB");
    if (!check(DirectoryExists("C:\\JOBS\\SUB"))) return step;
    dos::RemoveFile("C:\\JOBS\\HOUSE.DWG");
    if (!check(Found("C:\\JOBS\\HOUSE.DWG").empty())) return step;
    // Written under the lower-case name as given; found through the listing read again.
    dos::WriteOwnFile("C:\\JOBS\\own.tmp", "y");
    if (!check(Found("C:\\JOBS\\OWN.TMP") == Host("c/jobs/own.tmp"))) return step;
    return 0;
  });
  EXPECT_EQ(failed, 0) << "the check that failed, counted from 1";
}

}  // namespace
