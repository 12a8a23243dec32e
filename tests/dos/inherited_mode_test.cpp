// Directories that the programs make take their parent's permissions, as on a file server.
#include "util/dos/inherited_mode.h"

#include <sys/stat.h>

#include <filesystem>

#include "temp_drive.h"
#include "util/dos/dos_fs.h"

namespace {

class InheritedModeTest : public TempDrive {};

TEST_F(InheritedModeTest, ADirectoryTakesItsParentsBitsAndSetgidWhateverTheUmask) {
  struct Case {
    mode_t parent, umask;
  };
  const Case cases[] = {{02770, 022}, {02775, 077}, {0750, 0}, {0700, 022}, {01777, 022}};
  std::string parent = Host("c/Jobs");
  for (const Case& c : cases) {
    std::filesystem::remove_all(parent + "/NEW1");
    ASSERT_EQ(chmod(parent.c_str(), c.parent), 0);
    mode_t old = umask(c.umask);
    dos::MakeDirectory("C:\\JOBS\\NEW1");
    dos::MakeDirectory("C:\\JOBS\\NEW1\\NEW2");  // level by level, each from the one above
    umask(old);
    struct stat made, inner;
    ASSERT_EQ(stat((parent + "/NEW1").c_str(), &made), 0);
    ASSERT_EQ(stat((parent + "/NEW1/NEW2").c_str(), &inner), 0);
    EXPECT_EQ(made.st_mode & 07777, c.parent) << std::oct << c.parent;
    EXPECT_EQ(inner.st_mode & 07777, c.parent) << std::oct << c.parent;
  }
}

}  // namespace
