/*
 * Builds one scratch directory tree per process, points the DOS layer at it through environment
 * variables, and clears it between inputs. The read, write and reset helpers take their paths from
 * FuzzSiteRoot, so whichever runs first makes the site. Resetting prunes the tree, then restores
 * the working directory and reloads the DOS state.
 */
#include "tests/fuzz/fuzz_drive.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/dos/dos_state.h"

namespace {

// Parents stand before their children, because mkdir makes one level at a time. Prune spares
// exactly these paths.
constexpr const char* kDirectories[] = {"c", "c/tarvelin", "c/temp", "f", "f/logs", "f/jobs"};

std::string MakeSite() {
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  pattern += "/tarvelin-fuzz-XXXXXX";
  // mkdtemp replaces the six X's in place, so from here on pattern is the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    perror("mkdtemp");
    abort();
  }
  for (const char* directory : kDirectories) mkdir((pattern + "/" + directory).c_str(), 0755);
  setenv("TARVELIN_DRIVES", ("C=" + pattern + "/c;F=" + pattern + "/f").c_str(), 1);
  setenv("TARVELIN_SHARE_RETRY_MS", "0", 1);
  unsetenv("TARVELIN_DOS_STATE");
  if (chdir((pattern + "/c").c_str()) != 0) abort();
  dos::ReloadState();
  // The process ends inside libFuzzer: the site goes with it.
  static std::string root = pattern;
  // The handler takes no captures, hence the static root; it is constructed before the handler is
  // registered and so outlives it.
  atexit([] { std::filesystem::remove_all(root); });
  return pattern;
}

bool IsSiteDirectory(const std::string& relative) {
  for (const char* directory : kDirectories) {
    if (relative == directory) return true;
  }
  return false;
}

void Prune(const std::filesystem::path& directory, const std::string& relative) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
    std::string name = relative.empty() ? entry.path().filename().string()
                                        : relative + "/" + entry.path().filename().string();
    // is_directory follows links, so without the symlink test a link named c/temp would be entered
    // and its target emptied.
    if (IsSiteDirectory(name) && entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      Prune(entry.path(), name);
    } else {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

}  // namespace

const std::string& FuzzSiteRoot() {
  static const std::string root = MakeSite();
  return root;
}

// A file that cannot be opened reads as an empty string.
std::string ReadSiteFile(const std::string& relative) {
  std::ifstream file(FuzzSiteRoot() + "/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteSiteFile(const std::string& relative, std::string_view bytes) {
  std::ofstream(FuzzSiteRoot() + "/" + relative, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ResetSite() {
  Prune(FuzzSiteRoot(), "");
  if (chdir((FuzzSiteRoot() + "/c").c_str()) != 0) abort();
  dos::ReloadState();
}
