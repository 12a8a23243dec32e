// Refusing directories on network mounts whose locks stay on the client, and network drives
// that fail mid-run, told from parsed mount tables handed to the check.
#include "util/dos/mount_check.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "temp_drive.h"
#include "util/dos/host_error.h"
#include "util/run_error.h"

namespace {

// One mountinfo line: the mount's own options, then the file system and its superblock options.
std::string Line(const std::string& device, const std::string& point, const std::string& type,
                 const std::string& superOptions, int id = 40) {
  // The lone dash ends the optional fields, here shared:7, and the type, source and superblock
  // options follow it. The device and the id are parameters because a directory is matched to its
  // mount by device number and an open descriptor by mount id.
  return std::to_string(id) + " 1 " + device + " / " + point + " rw,relatime shared:7 - " + type +
         " server:/export " + superOptions + "\n";
}

TEST(MountInfo, ParsesFieldsAndUndoesEscapes) {
  // Octal 040 is 32, a space, so the mount point reads "/mnt/cad share". The second line has no
  // optional field before its dash, so the type cannot be found by counting words from the start.
  // The third has no such fields and is dropped, which leaves two entries from three lines.
  std::string text = Line("0:53", "/mnt/cad\\040share", "nfs4", "rw,vers=4.2,local_lock=none", 61) +
                     "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n" + "garbage line\n";
  std::vector<dos::MountEntry> mounts = dos::ParseMountInfo(text);
  ASSERT_EQ(mounts.size(), 2u);
  EXPECT_EQ(mounts[0].id, 61);
  EXPECT_EQ(mounts[0].device, "0:53");
  EXPECT_EQ(mounts[0].mountPoint, "/mnt/cad share");
  EXPECT_EQ(mounts[0].fsType, "nfs4");
  EXPECT_EQ(mounts[1].mountPoint, "/");
  EXPECT_EQ(mounts[1].fsType, "ext4");
}

TEST(MountInfo, FindsTheOptionsThatKeepLocksOnTheClient) {
  struct Case {
    const char* type;
    const char* superOptions;
    const char* option;  // empty: locks reach the server
  };
  // Options count only as whole words, so nolockd and nobrl_x do not match nolock and nobrl. Where
  // nolock and local_lock=all stand together, nolock is the one reported.
  const Case cases[] = {
      {"ext4", "rw,nolock", ""},  // not a network mount, whatever its options say
      {"nfs4", "rw,vers=4.2,hard,proto=tcp,local_lock=none", ""},
      {"nfs4", "rw,vers=4.1,local_lock=all", "local_lock=all"},
      {"nfs", "rw,vers=3,local_lock=posix", "local_lock=posix"},
      {"nfs", "rw,vers=3,nolock,local_lock=all", "nolock"},
      {"nfs", "rw,vers=3,local_lock=flock", ""},  // flock locks are not ours
      {"nfs", "rw,vers=3,nolockd", ""},
      {"cifs", "rw,vers=3.1.1,cache=strict,nobrl", "nobrl"},
      {"smb3", "rw,nobrl,actimeo=1", "nobrl"},
      {"cifs", "rw,vers=3.0,cache=strict", ""},
      {"cifs", "rw,nobrl_x", ""},
  };
  for (const Case& c : cases) {
    std::vector<dos::MountEntry> mounts =
        dos::ParseMountInfo(Line("0:50", "/mnt/share", c.type, c.superOptions));
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(dos::ClientLockOption(mounts[0]), c.option) << c.type << " " << c.superOptions;
  }
}

// Which file systems carry byte-range locks to every client.
TEST(MountInfo, TakesOnlyFileSystemsWhoseLocksReachEveryClient) {
  struct Case {
    const char* device;
    const char* type;
    const char* superOptions;
    bool shared;
  };
  // Major number 0 marks a file system without a block device of its own, so there the type and
  // options decide. Lustre passes only with flock spelled out: plain "rw" is refused just as
  // localflock is. A type that is not known, such as unknownfs, is refused too.
  const Case cases[] = {
      {"8:1", "ext4", "rw", true},  // a local block device, whatever its type
      {"259:3", "xfs", "rw", true},
      {"8:17", "vfat", "rw", true},
      {"8:33", "fuseblk", "rw,user_id=0", true},
      {"0:31", "btrfs", "rw,ssd", true},
      {"0:22", "tmpfs", "rw", true},
      {"0:40", "overlay", "rw,lowerdir=/a", true},
      {"0:50", "nfs4", "rw,vers=4.2,local_lock=none", true},
      {"0:50", "nfs", "rw,vers=3,nolock", false},
      {"0:50", "cifs", "rw,vers=3.1.1", true},
      {"0:50", "smb3", "rw,nobrl", false},
      {"0:50", "ceph", "rw,name=admin", true},
      {"0:50", "fuse.glusterfs", "rw", true},
      {"0:50", "gpfs", "rw", true},
      {"0:50", "lustre", "rw,flock", true},
      {"0:50", "lustre", "rw,localflock", false},
      {"0:50", "lustre", "rw", false},
      {"0:50", "fuse.sshfs", "rw,user_id=0", false},
      {"0:50", "fuse", "rw", false},
      {"8:1", "fuse.sshfs", "rw", false},  // never taken for a local disk
      {"0:50", "9p", "rw,trans=virtio", false},
      {"0:50", "davfs", "rw", false},
      {"0:50", "vboxsf", "rw", false},
      {"0:50", "afs", "rw", false},
      {"0:50", "unknownfs", "rw", false},
  };
  for (const Case& c : cases) {
    std::vector<dos::MountEntry> mounts =
        dos::ParseMountInfo(Line(c.device, "/mnt/share", c.type, c.superOptions));
    ASSERT_EQ(mounts.size(), 1u);
    // An empty reason means that the locks are shared. Only emptiness is compared here; the
    // wording is checked where the whole refusal is built.
    EXPECT_EQ(dos::UnsharedLockReason(mounts[0]).empty(), c.shared)
        << c.device << " " << c.type << " " << c.superOptions;
  }
}

// The table is the kernel's, whatever the environment names: a variable that put an empty
// table in its place would switch the check off.
TEST(MountInfo, ThisProcesssTableIsTheKernelsWhateverTheEnvironmentSays) {
  // The 1 overwrites a value that is already set. If the variable were honoured, /dev/null would
  // parse to an empty table and the root mount looked for below would be missing.
  setenv("TARVELIN_MOUNTINFO", "/dev/null", 1);
  std::vector<dos::MountEntry> mounts = dos::ThisMountTable();
  // The environment belongs to the whole process, so the variable goes before the check, and later
  // tests run without it.
  unsetenv("TARVELIN_MOUNTINFO");
  EXPECT_TRUE(std::any_of(mounts.begin(), mounts.end(),
                          [](const dos::MountEntry& mount) { return mount.mountPoint == "/"; }));
}

// A real directory is paired with an invented mount table. The table can claim any file system for
// f/Logs without mounting anything, as long as its line carries the directory's real device
// number.
class MountCheck : public TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    MakeDir("f/Logs");
    struct stat st;
    ASSERT_EQ(stat(Host("f/Logs").c_str(), &st), 0);
    // Written as major:minor, the form of the device field in a mountinfo line, so that
    // Line(device_, ...) describes the mount that f/Logs lies on.
    device_ = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  }
  // The answer comes from mounts_, so UseMountInfo has to run first; until then the table is
  // empty. trusted holds drive letters without colons, and by default no drive is vouched for.
  std::optional<std::string> Refusal(const std::vector<std::string>& directories,
                                     std::string_view trusted = {}) const {
    return dos::SharedLockRefusal(directories, trusted, mounts_);
  }
  void UseMountInfo(const std::string& text) { mounts_ = dos::ParseMountInfo(text); }
  std::string device_;
  std::vector<dos::MountEntry> mounts_;
};

TEST_F(MountCheck, RefusesADirectoryOnAMountWithClientLocks) {
  UseMountInfo("27 1 8:1 / / rw - ext4 /dev/sda1 rw\n" +
               Line(device_, "/mnt/share", "nfs", "rw,vers=3,nolock,local_lock=all"));
  // The message must name the offending directory as the caller spelled it, not its host path,
  // along with the mount type, the mount point and the option found.
  std::optional<std::string> refusal = Refusal({"c:\\temp\\", "f:\\logs\\"});
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal,
            "Cannot share f:\\logs\\: it lies on the nfs mount /mnt/share with the option nolock, "
            "which keeps file locks on this workstation, so they cannot keep other workstations "
            "out. Mount it with locks on the server.");
}

TEST_F(MountCheck, RefusesAFileSystemWithoutSharedLocksUnlessTheSiteVouchesForTheDrive) {
  // The escaped space in the mount point has to appear as a plain space in the message, "/mnt/f
  // drive".
  UseMountInfo("27 1 8:1 / / rw - ext4 /dev/sda1 rw\n" +
               Line(device_, "/mnt/f\\040drive", "fuse.sshfs", "rw,user_id=0,group_id=0"));
  std::optional<std::string> refusal = Refusal({"c:\\nothere\\", "f:\\logs\\"});
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal,
            "Cannot share f:\\logs\\: it lies on the fuse.sshfs mount /mnt/f drive, whose file "
            "locks stay on this workstation, so they cannot keep other workstations out. Put it "
            "on a file system that carries locks to every workstation, or vouch for the drive "
            "with trustdrive=f.");
  EXPECT_FALSE(Refusal({"f:\\logs\\", "F:\\"}, "f"));
  EXPECT_FALSE(Refusal({"F:\\LOGS"}, "cf"));
  EXPECT_TRUE(Refusal({"f:\\logs\\"}, "c"));
}

TEST_F(MountCheck, PassesSafeMountsMissingDirectoriesAndOtherDevices) {
  // The third table does hold an offending mount, but under another device number, so it says
  // nothing about f/Logs.
  const std::string tables[] = {
      Line(device_, "/mnt/share", "nfs4", "rw,vers=4.2,local_lock=none"),
      Line(device_, "/mnt/share", "cifs", "rw,vers=3.1.1"),
      Line("0:999", "/mnt/other", "cifs", "rw,nobrl"),
      "",  // an unreadable mount table tells nothing
  };
  for (const std::string& table : tables) {
    UseMountInfo(table);
    EXPECT_FALSE(Refusal({"f:\\logs\\", "f:\\"})) << table;
  }
  UseMountInfo(Line(device_, "/mnt/share", "cifs", "rw,nobrl"));
  // With an offending mount in the table, directories that do not exist still pass, since there is
  // nothing to look up. The next check puts a missing directory before an existing one, so a
  // missing one must be skipped and not end the search.
  EXPECT_FALSE(Refusal({"f:\\nothere\\", "q:\\logs\\"}));
  EXPECT_TRUE(Refusal({"f:\\nothere\\", "F:\\LOGS"}));
}

TEST_F(MountCheck, NetworkDriveGoneIsDiskNotReady) {
  UseMountInfo("27 1 8:1 / / rw - ext4 /dev/sda1 rw\n" +
               Line("0:53", "/srv/net", "nfs4", "rw,soft,local_lock=none"));
  struct Case {
    int hostError;
    const char* path;
    int code;
  };
  // Errors such as ESTALE or ETIMEDOUT mean a lost network drive on whatever path they come. EIO
  // can also be a local disk's, so there the mount decides. Its path must match by whole
  // components: /srv/net and /srv/net/logs/1.LOG lie on the nfs4 mount, while /srv/network/1.LOG
  // falls to the ext4 root and stays a device error.
  const Case cases[] = {
      {ESTALE, "/srv/net/a", kErrDiskNotReady},
      {ETIMEDOUT, "/x", kErrDiskNotReady},
      {ENOTCONN, "/x", kErrDiskNotReady},
      {EHOSTDOWN, "/x", kErrDiskNotReady},
      {ECONNRESET, "/x", kErrDiskNotReady},
      {ENETUNREACH, "/x", kErrDiskNotReady},
      {EIO, "/srv/net/logs/1.LOG", kErrDiskNotReady},
      {EIO, "/srv/net", kErrDiskNotReady},
      {EIO, "/srv/network/1.LOG", kErrDeviceIo},
      {EIO, "/home/1.LOG", kErrDeviceIo},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::RunErrorCodeOf(c.hostError, c.path, &mounts_), c.code) << c.hostError << c.path;
  }
  // The critical error number follows the same split for EIO: 21 below the network mount, 31
  // outside it.
  EXPECT_EQ(dos::CriticalErrorGuard(EIO, "/srv/net/a", &mounts_), 21);
  EXPECT_EQ(dos::CriticalErrorGuard(EIO, "/home/a", &mounts_), 31);
}

// The descriptor's mount comes from /proc/self/fdinfo, so the table takes its real mount id.
TEST_F(MountCheck, FailingHandleOnANetworkMountIsDiskNotReady) {
  MakeFile("f/Logs/1.LOG", 80, LocalTime(2020, 1, 1, 0, 0, 0));
  int fd = open(Host("f/Logs/1.LOG").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::ifstream fdinfo("/proc/self/fdinfo/" + std::to_string(fd));
  std::string word;
  int mountId = -1;
  // The file holds names and values separated by blanks, so the number is the word after
  // "mnt_id:". If the name never comes, mountId stays -1 and the assertion below stops the test.
  while (fdinfo >> word) {
    if (word == "mnt_id:") fdinfo >> mountId;
  }
  ASSERT_GE(mountId, 0);
  // Both rows use the same device, mount point and id, and only the type differs, so the change of
  // code can come from nothing else.
  for (const auto& [type, code] : {std::pair{"nfs4", kErrDiskNotReady}, {"ext4", kErrDeviceIo}}) {
    UseMountInfo(Line(device_, "/", type, "rw", mountId));
    try {
      dos::ThrowHandleError(EIO, fd, {}, &mounts_);
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.code, code) << type;
    }
  }
  // Closed only after both rows, because the mount id is looked up through the open descriptor.
  close(fd);
}

}  // namespace
