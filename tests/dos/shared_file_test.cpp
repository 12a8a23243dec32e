// Opens of shared files within one process: dispositions, reading and writing, and the
// sharing check between two open files.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "temp_drive.h"
#include "tests/support/failure_code.h"
#include "util/dos/dos_fs.h"
#include "util/dos/host_error.h"
#include "util/dos/shared_file.h"
#include "util/run_error.h"

namespace {

using dos::Access;
using dos::Disposition;
using dos::Sharing;

class SharedFileTest : public TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    setenv("TARVELIN_SHARE_RETRY_MS", "0", 1);
  }
  std::string Content(const std::string& relative) {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SharedFileTest, DispositionsOpenCreateOrEmptyTheFile) {
  EXPECT_EQ(FailureCode([] { dos::OpenShared("missing.dwg", Access::Read, Sharing::DenyNone); }),
            kErrFileNotFound);
  EXPECT_EQ(FailureCode([] { dos::OpenShared("nodir\\x.dwg", Access::Read, Sharing::DenyNone); }),
            kErrPathNotFound);
  EXPECT_EQ(FailureCode([] { dos::OpenShared("SUB", Access::Read, Sharing::DenyNone); }),
            kErrPathFileAccess);
  EXPECT_EQ(FailureCode([] {
              dos::OpenShared("SUB", Access::ReadWrite, Sharing::DenyNone,
                              Disposition::OpenOrCreate);
            }),
            kErrPathFileAccess);

  dos::SharedFile created = dos::OpenShared("new.txt", Access::Write, Sharing::DenyReadWrite,
                                            Disposition::CreateOrTruncate);
  created.WriteAt(0, "hello");
  created.WriteAt(7, "!");
  created.Close();
  EXPECT_EQ(Content("c/Jobs/A1/new.txt"), std::string("hello\0\0!", 8));

  dos::SharedFile kept =
      dos::OpenShared("NEW.TXT", Access::ReadWrite, Sharing::DenyWrite, Disposition::OpenOrCreate);
  EXPECT_EQ(kept.Size(), 8);
  kept.Close();
  dos::SharedFile emptied = dos::OpenShared("new.txt", Access::Write, Sharing::DenyReadWrite,
                                            Disposition::CreateOrTruncate);
  EXPECT_EQ(emptied.Size(), 0);
}

TEST_F(SharedFileTest, ReadsStopAtTheEndAndModesAreKept) {
  dos::SharedFile file = dos::OpenShared("house.dwg", Access::Read, Sharing::DenyWrite);
  EXPECT_EQ(file.Size(), 1234);
  EXPECT_EQ(file.ReadAt(1230, 10), "xxxx");
  EXPECT_EQ(file.ReadAt(5000, 10), "");
  EXPECT_EQ(file.ReadAll(), std::string(1234, 'x'));
  EXPECT_EQ(FailureCode([&] { file.WriteAt(0, "y"); }), kErrBadFileMode);

  dos::SharedFile writer = dos::OpenShared("plan.dwg", Access::Write, Sharing::DenyNone);
  EXPECT_EQ(FailureCode([&] { writer.ReadAt(0, 1); }), kErrBadFileMode);
  writer.WriteAt(0, "abc");
  dos::SharedFile moved = std::move(writer);
  moved.Close();
  moved.Close();
  EXPECT_EQ(Content("c/Jobs/A1/plan.dwg"), "abc");
}

TEST_F(SharedFileTest, AConflictingOpenFailsWith70AndDoesNotEmptyTheFile) {
  std::optional<dos::SharedFile> holder =
      dos::OpenShared("house.dwg", Access::Read, Sharing::DenyWrite);
  EXPECT_EQ(FailureCode([] {
              dos::OpenShared("house.dwg", Access::Write, Sharing::DenyNone,
                              Disposition::CreateOrTruncate);
            }),
            kErrPermissionDenied);
  EXPECT_EQ(Content("c/Jobs/A1/House.DWG").size(), 1234u);
  EXPECT_NO_THROW(dos::OpenShared("house.dwg", Access::Read, Sharing::DenyWrite));
  holder.reset();  // closing releases the locks
  EXPECT_NO_THROW(dos::OpenShared("house.dwg", Access::Write, Sharing::DenyReadWrite));
}

TEST_F(SharedFileTest, AFileThatThisUserMayOnlyReadIsSharedByReaders) {
  ASSERT_EQ(chmod(Host("c/Jobs/A1/House.DWG").c_str(), 0444), 0);
  dos::SharedFile first = dos::OpenShared("house.dwg", Access::Read, Sharing::DenyWrite);
  dos::SharedFile second = dos::OpenShared("house.dwg", Access::Read, Sharing::Compatibility);
  EXPECT_EQ(FailureCode([] { dos::OpenShared("house.dwg", Access::Read, Sharing::DenyRead); }),
            kErrPermissionDenied);
}

// Run as an ordinary user (nobody, when the tests run as root, since root may read anything).
TEST_F(SharedFileTest, AFileThatThisUserMayOnlyWriteOpensForWriting) {
  std::string path = Host("c/Jobs/A1/plan.dwg");
  int status = InChild([&] {
    if (geteuid() == 0 &&
        (chmod(base_.c_str(), 0755) != 0 || chown(path.c_str(), 65534, 65534) != 0 ||
         setgid(65534) != 0 || setuid(65534) != 0)) {
      return 90;
    }
    if (chmod(path.c_str(), 0200) != 0) return 91;
    dos::SharedFile writer = dos::OpenShared("plan.dwg", Access::Write, Sharing::DenyWrite);
    writer.WriteAt(0, "z");
    if (FailureCode([] { dos::OpenShared("plan.dwg", Access::Write, Sharing::DenyNone); }) !=
        kErrPermissionDenied) {
      return 1;
    }
    if (FailureCode([] { dos::OpenShared("plan.dwg", Access::Read, Sharing::DenyNone); }) !=
        kErrPathFileAccess) {
      return 2;
    }
    writer.Close();
    dos::OpenShared("plan.dwg", Access::Write, Sharing::DenyNone);
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Content("c/Jobs/A1/plan.dwg"), "z");
}

TEST_F(SharedFileTest, RemoveFileRefusesAFileThatIsOpen) {
  std::optional<dos::SharedFile> holder =
      dos::OpenShared("house.dwg", Access::Read, Sharing::DenyNone);
  EXPECT_EQ(FailureCode([] { dos::RemoveFile("house.dwg"); }), kErrPermissionDenied);
  holder.reset();
  EXPECT_EQ(FailureCode([] { dos::RemoveFile("house.dwg"); }), 0);
}

}  // namespace
