// Links stay inside their drive: where each kind of link leads, what a listing shows of it and
// whether a directory behind it can be entered. Drive C's root is itself a link, resolved once.
#include "util/dos/drive_links.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_site.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_state.h"
#include "util/file_services.h"
#include "util/run_error.h"

namespace fs = std::filesystem;

namespace {

class DriveLinks : public TempSite {
 protected:
  void SetUp() override {
    TempSite::SetUp();
    for (const char* dir : {"real-c", "real-c/jobs", "real-c/jobs/a1", "f/proj", "outside"}) {
      MakeDir(dir);
    }
    MakeFile("real-c/jobs/a1/HOUSE.DWG", 5, LocalTime(2001, 1, 1, 0, 0, 0));
    MakeFile("f/proj/OTHER.DWG", 5, LocalTime(2001, 1, 1, 0, 0, 0));
    MakeFile("outside/SECRET.DWG", 5, LocalTime(2001, 1, 1, 0, 0, 0));
    fs::remove(Host("c"));
    fs::create_directory_symlink(Host("real-c"), Host("c"));
    UseDrives("C=" + Host("c") + ";F=" + Host("f"));
    const std::pair<const char*, std::string> links[] = {
        {"INSIDE.DWG", "HOUSE.DWG"},
        {"UPINSIDE.DWG", "../a1/HOUSE.DWG"},
        {"VIAROOT.DWG", Host("c/jobs/a1/HOUSE.DWG")},  // through the root's link: inside
        {"STOLEN.DWG", Host("outside/SECRET.DWG")},
        {"UP.DWG", "../../../outside/SECRET.DWG"},
        {"FDRIVE.DWG", Host("f/proj/OTHER.DWG")},
        {"GHOST.DWG", "NONE.DWG"},
        {"LOOP.DWG", "LOOP.DWG"},
        {"SUB", "../a1"},
        {"OUTDIR", Host("outside")},
    };
    for (const auto& [name, target] : links) fs::create_symlink(target, Host("c/jobs/a1/") + name);
    dos::ChangeDirectory("C:\\JOBS\\A1");
  }
};

TEST_F(DriveLinks, AHostPathIsResolvedOnlyInsideItsDrive) {
  std::string real = fs::canonical(Host("real-c/jobs/a1")).string();
  struct Case {
    std::string path;      // in C:\\JOBS\\A1
    std::string resolved;  // empty: refused
  };
  const Case cases[] = {
      {"HOUSE.DWG", real + "/HOUSE.DWG"},
      {"INSIDE.DWG", real + "/HOUSE.DWG"},
      {"UPINSIDE.DWG", real + "/HOUSE.DWG"},
      {"VIAROOT.DWG", real + "/HOUSE.DWG"},
      {"SUB", real},
      {"NEW.DWG", real + "/NEW.DWG"},  // nothing there yet: made in a directory of the drive
      {"STOLEN.DWG", ""},
      {"UP.DWG", ""},
      {"FDRIVE.DWG", ""},  // into another drive of the site
      {"GHOST.DWG", ""},   // a link that leads nowhere stands in the name's place
      {"LOOP.DWG", ""},
      {"OUTDIR", ""},
      {"OUTDIR/NEW.DWG", ""},
      {"SUB/HOUSE.DWG", real + "/HOUSE.DWG"},
  };
  for (const Case& c : cases) {
    std::string host = *dos::DriveRoot('C') + "/jobs/a1/" + c.path;
    std::optional<std::string> resolved = dos::ResolvedInsideDrive(host);
    EXPECT_EQ(resolved.value_or(""), c.resolved) << c.path;
  }
  // A path on no drive is not inside one; the root that is itself a link was resolved once.
  EXPECT_FALSE(dos::ResolvedInsideDrive(Host("outside/SECRET.DWG")));
  EXPECT_EQ(dos::CanonicalRoot(*dos::DriveRoot('C')), fs::canonical(Host("real-c")).string());
}

TEST_F(DriveLinks, ListingsShowNoLinkOutOfTheDriveAndTheDirectoriesBehindThemCannotBeEntered) {
  std::vector<std::string> listed;
  SearchRecord record;
  for (int error = FindFirst(record, "*.*", 0x17); error == 0; error = FindNext(record)) {
    listed.push_back(SearchName(record));
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{".", "..", "HOUSE.DWG", "INSIDE.DWG", "SUB",
                                              "UPINSIDE.DWG", "VIAROOT.DWG"}));
  try {
    dos::ChangeDirectory("OUTDIR");
    ADD_FAILURE() << "entered a directory out of the drive";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.code, kErrPathNotFound);
  }
  EXPECT_EQ(dos::CurrentDir('C'), "JOBS\\A1");
  dos::ChangeDirectory("SUB");
  EXPECT_EQ(dos::CurrentDir('C'), "JOBS\\A1\\SUB");
}

}  // namespace
