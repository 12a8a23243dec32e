// Opens of shared files within one process: dispositions, reading and writing, and the
// sharing check between two open files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

// The tests name files the DOS way, and a name without a drive or directory lands in c/Jobs/A1,
// while Host and Content take paths below the temporary root. That lets each test check on the
// host side what an open did.
class SharedFileTest : public TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    // Both opens of a conflict are made by the same thread here, so waiting could never end it.
    // With no retry time the refusal comes back at once.
    setenv("TARVELIN_SHARE_RETRY_MS", "0", 1);
  }
  void WriteFile(const std::string& host, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // bytes are there for the next open.
    std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so a comparison with "" does not tell a
  // missing file from an empty one.
  std::string Content(const std::string& relative) {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SharedFileTest, DispositionsOpenCreateOrEmptyTheFile) {
  // The code depends on which part of the path is missing: the last name gives file not found, a
  // directory before it gives path not found.
  EXPECT_EQ(FailureCode([] { dos::OpenShared("missing.dwg", Access::Read, Sharing::DenyNone); }),
            kErrFileNotFound);
  EXPECT_EQ(FailureCode([] { dos::OpenShared("nodir\\x.dwg", Access::Read, Sharing::DenyNone); }),
            kErrPathNotFound);
  // SUB is a directory. It is refused as an access error, also when the disposition would allow
  // creating a file.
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
  // "hello" fills bytes 0 to 4, so writing at 7 leaves a gap at 5 and 6 that reads as zeros, and
  // the file is 8 bytes long.
  created.WriteAt(7, "!");
  created.Close();
  // The length is given because a string built from the literal alone would stop at the first zero
  // byte.
  EXPECT_EQ(Content("c/Jobs/A1/new.txt"), std::string("hello\0\0!", 8));

  // The other case must find the same file. A second file made as NEW.TXT would have size 0
  // instead of 8.
  dos::SharedFile kept =
      dos::OpenShared("NEW.TXT", Access::ReadWrite, Sharing::DenyWrite, Disposition::OpenOrCreate);
  EXPECT_EQ(kept.Size(), 8);
  EXPECT_EQ(kept.SizeWhenOpened(), 8);
  kept.Close();
  dos::SharedFile emptied = dos::OpenShared("new.txt", Access::Write, Sharing::DenyReadWrite,
                                            Disposition::CreateOrTruncate);
  // The size at the open is taken after the emptying, so it is 0 and not the 8 bytes that stood
  // before.
  EXPECT_EQ(emptied.Size(), 0);
  EXPECT_EQ(emptied.SizeWhenOpened(), 0);
  emptied.Close();

  // A new file only where nothing is: an existing one is never opened, let alone emptied.
  WriteFile(Host("c/Jobs/A1/KEPT.DXF"), "drawing");
  // The names differ only in case, which already counts as existing.
  EXPECT_EQ(FailureCode([] {
              dos::OpenShared("kept.dxf", Access::Write, Sharing::DenyReadWrite,
                              Disposition::CreateNew);
            }),
            kErrFileExists);
  EXPECT_EQ(Content("c/Jobs/A1/KEPT.DXF"), "drawing");
  dos::SharedFile fresh =
      dos::OpenShared("FRESH.DXF", Access::Write, Sharing::DenyReadWrite, Disposition::CreateNew);
  EXPECT_TRUE(fresh.Created());
  fresh.WriteAt(0, "begun");
  fresh.Close();
  EXPECT_EQ(Content("c/Jobs/A1/FRESH.DXF"), "begun");
}

// ReadAll starts from the size at the open and reads on: what was added since is read too.
TEST_F(SharedFileTest, ReadAllReadsWhatGrewAfterTheOpen) {
  // Both opens deny nothing, as otherwise the second would be refused while the first is held. The
  // writer then appends at 1234, making 6234 bytes in all.
  dos::SharedFile file = dos::OpenShared("house.dwg", Access::Read, Sharing::DenyNone);
  std::string added(5000, 'y');
  dos::SharedFile writer = dos::OpenShared("house.dwg", Access::Write, Sharing::DenyNone);
  writer.WriteAt(1234, added);
  // The size at the open stays fixed while the file grows, so ReadAll cannot take it as the length
  // to read.
  EXPECT_EQ(file.SizeWhenOpened(), 1234);
  EXPECT_EQ(file.ReadAll(), std::string(1234, 'x') + added);
}

TEST_F(SharedFileTest, ReadsStopAtTheEndAndModesAreKept) {
  dos::SharedFile file = dos::OpenShared("house.dwg", Access::Read, Sharing::DenyWrite);
  EXPECT_EQ(file.Size(), 1234);
  // Bytes 1230 to 1233 are the last four, so a read of 10 comes back short. One that starts past
  // the end gives nothing and is no error.
  EXPECT_EQ(file.ReadAt(1230, 10), "xxxx");
  EXPECT_EQ(file.ReadAt(5000, 10), "");
  EXPECT_EQ(file.ReadAll(), std::string(1234, 'x'));
  EXPECT_EQ(FailureCode([&] { file.WriteAt(0, "y"); }), kErrBadFileMode);

  dos::SharedFile writer = dos::OpenShared("plan.dwg", Access::Write, Sharing::DenyNone);
  // Access::Write does not include reading, just as Access::Read above does not include writing.
  // Each is refused by the open file's own mode.
  EXPECT_EQ(FailureCode([&] { writer.ReadAt(0, 1); }), kErrBadFileMode);
  writer.WriteAt(0, "abc");
  // Ownership passes to moved, and a second Close must do nothing. Both objects are still
  // destroyed at the end of the test, after the file is already closed.
  dos::SharedFile moved = std::move(writer);
  moved.Close();
  moved.Close();
  EXPECT_EQ(Content("c/Jobs/A1/plan.dwg"), "abc");
}

TEST_F(SharedFileTest, AConflictingOpenFailsWith70AndDoesNotEmptyTheFile) {
  // Held in an optional so that the test can close it midway with reset.
  std::optional<dos::SharedFile> holder =
      dos::OpenShared("house.dwg", Access::Read, Sharing::DenyWrite);
  // The sharing check has to come before the emptying: a refused CreateOrTruncate must leave all
  // 1234 bytes to the holder.
  EXPECT_EQ(FailureCode([] {
              dos::OpenShared("house.dwg", Access::Write, Sharing::DenyNone,
                              Disposition::CreateOrTruncate);
            }),
            kErrPermissionDenied);
  EXPECT_EQ(Content("c/Jobs/A1/House.DWG").size(), 1234u);
  // Two readers that deny writing get along, since neither writes. The returned file is a
  // temporary and closes at once, so it does not disturb the opens below.
  EXPECT_NO_THROW(dos::OpenShared("house.dwg", Access::Read, Sharing::DenyWrite));
  holder.reset();  // closing releases the locks
  EXPECT_NO_THROW(dos::OpenShared("house.dwg", Access::Write, Sharing::DenyReadWrite));
}

TEST_F(SharedFileTest, AFileThatThisUserMayOnlyReadIsSharedByReaders) {
  // Without write permission the sharing check must manage with a file open for reading only. Root
  // is not bound by these bits, so the case is only truly tried as an ordinary user.
  ASSERT_EQ(chmod(Host("c/Jobs/A1/House.DWG").c_str(), 0444), 0);
  dos::SharedFile first = dos::OpenShared("house.dwg", Access::Read, Sharing::DenyWrite);
  // A compatibility open for reading denies only writing, so it fits beside the first reader.
  // DenyRead below conflicts with both.
  dos::SharedFile second = dos::OpenShared("house.dwg", Access::Read, Sharing::Compatibility);
  EXPECT_EQ(FailureCode([] { dos::OpenShared("house.dwg", Access::Read, Sharing::DenyRead); }),
            kErrPermissionDenied);
}

// Run as an ordinary user (nobody, when the tests run as root, since root may read anything).
TEST_F(SharedFileTest, AFileThatThisUserMayOnlyWriteOpensForWriting) {
  std::string path = Host("c/Jobs/A1/plan.dwg");
  // A child process does this because giving up root cannot be undone. It returns 90 or 91 when
  // the preparation fails, 1 or 2 when an open gives the wrong code.
  int status = InChild([&] {
    // The order matters: the chmod and chown need root, and the group must change before the user,
    // since setgid to another group is no longer allowed after setuid. Mode 0755 lets the new user
    // pass through the base directory.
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
    // Reading does not conflict with DenyWrite, so here the file's mode 0200 refuses the open, and
    // the code differs from that of a sharing conflict.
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

// A link planted as the last name of a path: to a file outside every drive, or dangling.
TEST_F(SharedFileTest, AnOpenNeverGoesThroughALinkInTheLastName) {
  const std::string outside = Host("outside.txt");
  const std::string missing = Host("missing.txt");
  const std::string link = Host("c/Jobs/A1/123.log");
  // Only CreateOrTruncate may put a file in the link's place. CreateNew counts the link itself as
  // an existing file, even when its target is missing.
  const struct {
    Disposition disposition;
    Access access;
    int code;  // 0: a fresh file took the link's place
  } cases[] = {
      {Disposition::OpenExisting, Access::Read, kErrPathFileAccess},
      {Disposition::OpenExisting, Access::ReadWrite, kErrPathFileAccess},
      {Disposition::OpenOrCreate, Access::ReadWrite, kErrPathFileAccess},
      {Disposition::OpenOrCreate, Access::Write, kErrPathFileAccess},
      {Disposition::CreateOrTruncate, Access::Write, 0},
      {Disposition::CreateNew, Access::Write, kErrFileExists},
  };
  for (const std::string& target : {outside, missing}) {
    for (const auto& c : cases) {
      // Each case starts afresh, because an earlier one may have replaced the link with an
      // ordinary file.
      WriteFile(outside, "secret");
      unlink(missing.c_str());
      unlink(link.c_str());
      ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
      EXPECT_EQ(FailureCode([&] {
                  dos::SharedFile file =
                      dos::OpenShared("123.log", c.access, Sharing::DenyWrite, c.disposition);
                  file.WriteAt(0, "booked");
                }),
                c.code)
          << target << " " << static_cast<int>(c.disposition);
      EXPECT_EQ(Content("outside.txt"), "secret");
      // On POSIX, creating through a dangling link would make its target, so the target's absence
      // shows that the link was not followed.
      EXPECT_FALSE(std::filesystem::exists(missing));
      struct stat st;
      // lstat looks at the name itself where stat would follow it. A refused open must leave the
      // link standing, and a successful one an ordinary file.
      ASSERT_EQ(lstat(link.c_str(), &st), 0);
      EXPECT_EQ(S_ISLNK(st.st_mode), c.code != 0);
      if (c.code == 0) {
        EXPECT_EQ(Content("c/Jobs/A1/123.log"), "booked");
      }
    }
  }
  // Removing refuses it too; a link that the site installed is read through when asked.
  unlink(link.c_str());
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
  // The refused removal leaves the link in place, and the open below still needs it.
  EXPECT_EQ(FailureCode([] { dos::RemoveFile("123.log"); }), kErrPathFileAccess);
  dos::SharedFile followed = dos::OpenShared("123.log", Access::Read, Sharing::DenyWrite,
                                             Disposition::OpenExisting, dos::LastLink::Follow);
  EXPECT_EQ(followed.ReadAll(), "secret");
}

// A FIFO, or another user's file, planted where a file is created anew: the fresh file takes
// its place; any other open refuses a FIFO at once instead of waiting for a writer.
TEST_F(SharedFileTest, AFileCreatedAnewReplacesWhatOthersPlantedInItsPlace) {
  const std::string planted = Host("c/Jobs/A1/loadacad.bat");
  ASSERT_EQ(mkfifo(planted.c_str(), 0666), 0);
  // An open for reading that waited would hang the test rather than fail it. On Linux a read-write
  // open of a FIFO does not wait, so there the refusal must come from the file's type.
  for (Access access : {Access::Read, Access::ReadWrite}) {
    EXPECT_EQ(FailureCode([&] {
                dos::OpenShared("loadacad.bat", access, Sharing::DenyWrite,
                                Disposition::OpenExisting);
              }),
              kErrPathFileAccess);
  }
  dos::OpenShared("loadacad.bat", Access::Write, Sharing::DenyReadWrite,
                  Disposition::CreateOrTruncate)
      .WriteAt(0, "@echo off");
  EXPECT_EQ(Content("c/Jobs/A1/loadacad.bat"), "@echo off");
  // The FIFO half has already run by now, though the test is then reported as skipped.
  if (geteuid() != 0) GTEST_SKIP() << "another user's file needs root to be made";
  ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
  dos::OpenShared("loadacad.bat", Access::Write, Sharing::DenyReadWrite,
                  Disposition::CreateOrTruncate)
      .WriteAt(0, "mine");
  struct stat st;
  ASSERT_EQ(stat(planted.c_str(), &st), 0);
  // Emptying the old file would have kept its owner 65534. The changed owner proves that a new
  // file took the name.
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(Content("c/Jobs/A1/loadacad.bat"), "mine");
}

TEST_F(SharedFileTest, LinksAmongTheDirectoriesAreFollowed) {
  ASSERT_EQ(symlink(Host("c/Jobs/A1").c_str(), Host("f/linked").c_str()), 0);
  dos::SharedFile file = dos::OpenShared("f:\\linked\\house.dwg", Access::ReadWrite,
                                         Sharing::DenyWrite, Disposition::OpenOrCreate);
  // Size 1234 and Created false together show that the open reached House.DWG through the linked
  // directory and did not make an empty file.
  EXPECT_EQ(file.Size(), 1234);
  EXPECT_FALSE(file.Created());
}

TEST_F(SharedFileTest, AnOpenKnowsWhetherItMadeTheFileAndCanPutItBack) {
  dos::SharedFile made =
      dos::OpenShared("new.log", Access::ReadWrite, Sharing::DenyWrite, Disposition::OpenOrCreate);
  EXPECT_TRUE(made.Created());
  made.WriteAt(0, "0123456789");
  made.Truncate(4);
  EXPECT_EQ(made.ReadAll(), "0123");
  char buffer[8] = "xxxxxxx";
  // After the cut to 4 bytes, only 2 remain from offset 2, so 2 is returned although 8 were asked
  // for. The third byte of the buffer is still x, so nothing beyond the count was touched.
  EXPECT_EQ(made.ReadInto(2, buffer, sizeof buffer), 2u);
  EXPECT_EQ(std::string(buffer, 3), "23x");
  // Delete works on the file while it is still open.
  made.Delete();
  EXPECT_FALSE(std::filesystem::exists(Host("c/Jobs/A1/new.log")));
  EXPECT_FALSE(
      dos::OpenShared("house.dwg", Access::ReadWrite, Sharing::DenyWrite, Disposition::OpenOrCreate)
          .Created());
}

TEST_F(SharedFileTest, RemoveFileRefusesAFileThatIsOpen) {
  // DenyNone refuses no other open, yet the file still may not be removed while it is held.
  std::optional<dos::SharedFile> holder =
      dos::OpenShared("house.dwg", Access::Read, Sharing::DenyNone);
  EXPECT_EQ(FailureCode([] { dos::RemoveFile("house.dwg"); }), kErrPermissionDenied);
  holder.reset();
  EXPECT_EQ(FailureCode([] { dos::RemoveFile("house.dwg"); }), 0);
}

}  // namespace
