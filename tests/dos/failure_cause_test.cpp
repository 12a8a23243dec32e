// The cause line's facts from the DOS layer: why a DOS path names nothing that can be reached,
// and the cause that a failed open carries.
#include "util/dos/failure_cause.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "temp_drive.h"
#include "util/dos/host_error.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

namespace {

using FailureCauseTest = TempDrive;

TEST_F(FailureCauseTest, WhyAPathNamesNothing) {
  std::string drives = "C=" + Host("c") + ";f=" + Host("f");
  struct Case {
    const char* dosPath;
    std::string hostPath;  // empty: none is named
    std::string cause;     // empty: something is there, nothing is noted
  };
  const Case cases[] = {
      {"C:\\JOBS\\A1\\GONE.DWG", Host("c/Jobs/A1/GONE.DWG"), "no such file"},
      {"c:\\jobs\\a1\\house.dwg", "", ""},
      {"c:\\autoexec.bat\\x", Host("c/autoexec.bat/x"), "a name on the way is not a directory"},
      {"q:\\logs", "", "not mapped: Q: is not in TARVELIN_DRIVES (" + drives + ")"},
      // The user's own drive comes from the session runner.
      {"t:\\", "",
       "not mapped: T: is not in TARVELIN_DRIVES (" + drives +
           "); tarvelin-session gives each user T:"},
  };
  for (const Case& c : cases) {
    RunError failure(kErrPathNotFound);
    dos::ExplainMissing(failure, c.dosPath);
    EXPECT_EQ(failure.path, c.dosPath);
    EXPECT_EQ(failure.hostPath, c.hostPath) << c.dosPath;
    EXPECT_EQ(failure.cause, c.cause) << c.dosPath;
  }
}

// A read-only file system is refused at once as a path/file access error, not retried as a
// sharing conflict (code 70).
TEST_F(FailureCauseTest, AReadOnlyFileSystemIsNoSharingConflict) {
  EXPECT_EQ(dos::RunErrorCodeOf(EROFS, Host("c/autoexec.bat")), kErrPathFileAccess);
  RunError failure = dos::HostFailure(EROFS, Host("c/autoexec.bat"));
  EXPECT_EQ(failure.hostPath, Host("c/autoexec.bat"));
  EXPECT_EQ(failure.cause, "read-only file system");
}

TEST_F(FailureCauseTest, AFailedOpenCarriesItsPlaceAndCause) {
  try {
    dos::OpenShared("c:\\nowhere\\x.dwg", dos::Access::Read, dos::Sharing::DenyNone);
    FAIL() << "opened";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.code, kErrPathNotFound);
    EXPECT_EQ(failure.path, "c:\\nowhere\\x.dwg");
    EXPECT_EQ(failure.hostPath.substr(0, Host("c").size()), Host("c"));
    EXPECT_EQ(failure.cause, "no such file");
  }
}

}  // namespace
