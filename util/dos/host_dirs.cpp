#include "util/dos/host_dirs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace dos {
namespace {

struct Listing {
  struct stat status;  // of the directory when it was read
  std::shared_ptr<const std::vector<std::string>> names;
};

struct Entry {
  bool exists;
  std::optional<struct stat> status;  // lstat's, when it was asked
};

struct Kept {
  bool trusted = false;
  std::unordered_map<std::string, Listing> listings;
  std::unordered_map<std::string, Entry> entries;            // trusted runs only
  std::unordered_map<std::string, struct stat> directories;  // trusted runs only
};

Kept& Known() {
  static Kept kept;
  return kept;
}

constexpr size_t kMostListings = 64;
constexpr time_t kQuietSeconds = 2;

// The kernel's own clock, which stamps the file times: a faked clock in the process must not
// make a directory look quiet.
time_t KernelNow() {
  timespec now{};
  syscall(SYS_clock_gettime, CLOCK_REALTIME, &now);
  return now.tv_sec;
}

// A change stamps the directory with the time of the clock tick it falls in, so a listing read
// in the tick of the last change might miss a second change in that tick. A directory whose
// last change lies seconds back cannot meet that: any later change moves its change time.
bool Quiet(const struct stat& st) {
  return st.st_ctim.tv_sec + kQuietSeconds <= KernelNow();
}

bool Unchanged(const struct stat& kept, const struct stat& now) {
  return kept.st_dev == now.st_dev && kept.st_ino == now.st_ino &&
         kept.st_ctim.tv_sec == now.st_ctim.tv_sec && kept.st_ctim.tv_nsec == now.st_ctim.tv_nsec;
}

// The names of a directory and its status, both from one open of it.
std::optional<Listing> ReadListing(const std::string& hostDir) {
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Listing listing;
  auto names = std::make_shared<std::vector<std::string>>();
  bool read = fstat(fd, &listing.status) == 0;
  alignas(dirent64) char buffer[32768];
  for (ssize_t size; read && (size = getdents64(fd, buffer, sizeof buffer)) != 0;) {
    if (size < 0) {
      read = false;
      break;
    }
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") names->emplace_back(name);
      at += entry->d_reclen;
    }
  }
  int error = errno;
  close(fd);
  errno = error;
  if (!read) return std::nullopt;
  listing.names = std::move(names);
  return listing;
}

std::string ParentOf(const std::string& hostPath) {
  std::string::size_type slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

bool AtOrUnder(const std::string& path, const std::string& top) {
  return path.starts_with(top) && (path.size() == top.size() || path[top.size()] == '/');
}

template <typename Map>
void ForgetAtOrUnder(Map& map, const std::string& top) {
  std::erase_if(map, [&](const auto& kept) { return AtOrUnder(kept.first, top); });
}

std::shared_ptr<const std::vector<std::string>> TrustedNames(const std::string& hostDir) {
  Kept& kept = Known();
  auto found = kept.listings.find(hostDir);
  if (found != kept.listings.end()) return found->second.names;
  std::optional<Listing> listing = ReadListing(hostDir);
  if (!listing) return nullptr;
  kept.directories[hostDir] = listing->status;
  return kept.listings.emplace(hostDir, std::move(*listing)).first->second.names;
}

std::shared_ptr<const std::vector<std::string>> CheckedNames(const std::string& hostDir) {
  Kept& kept = Known();
  auto found = kept.listings.find(hostDir);
  if (found != kept.listings.end()) {
    struct stat now;
    if (stat(hostDir.c_str(), &now) == 0 && Unchanged(found->second.status, now)) {
      return found->second.names;
    }
    kept.listings.erase(found);
  }
  std::optional<Listing> listing = ReadListing(hostDir);
  if (!listing) return nullptr;
  if (!Quiet(listing->status)) return listing->names;
  if (kept.listings.size() >= kMostListings) kept.listings.clear();
  return kept.listings.emplace(hostDir, std::move(*listing)).first->second.names;
}

}  // namespace

void TrustHostDirsForRun() {
  Known().trusted = true;
}

bool HostDirsTrusted() {
  return Known().trusted;
}

std::shared_ptr<const std::vector<std::string>> HostNamesForLookup(const std::string& hostDir) {
  return Known().trusted ? TrustedNames(hostDir) : CheckedNames(hostDir);
}

bool HostEntryExists(const std::string& hostPath) {
  struct stat st;
  Kept& kept = Known();
  if (!kept.trusted) return lstat(hostPath.c_str(), &st) == 0;
  auto found = kept.entries.find(hostPath);
  if (found != kept.entries.end()) return found->second.exists;
  auto listing = kept.listings.find(ParentOf(hostPath));
  if (listing == kept.listings.end()) return LstatHostPath(hostPath, st) == 0;
  const std::vector<std::string>& names = *listing->second.names;
  std::string_view name = std::string_view(hostPath).substr(hostPath.find_last_of('/') + 1);
  bool exists = std::find(names.begin(), names.end(), name) != names.end();
  kept.entries[hostPath] = {exists, std::nullopt};
  return exists;
}

int LstatHostPath(const std::string& hostPath, struct stat& status) {
  Kept& kept = Known();
  if (kept.trusted) {
    auto found = kept.entries.find(hostPath);
    if (found != kept.entries.end() && (found->second.status || !found->second.exists)) {
      if (!found->second.exists) return ENOENT;
      status = *found->second.status;
      return 0;
    }
  }
  int error = lstat(hostPath.c_str(), &status) == 0 ? 0 : errno;
  if (kept.trusted && (error == 0 || error == ENOENT)) {
    kept.entries[hostPath] = {error == 0, error == 0 ? std::optional(status) : std::nullopt};
  }
  return error;
}

int StatHostPath(const std::string& hostPath, struct stat& status) {
  Kept& kept = Known();
  if (kept.trusted) {
    auto found = kept.directories.find(hostPath);
    if (found != kept.directories.end()) {
      status = found->second;
      return 0;
    }
  }
  if (stat(hostPath.c_str(), &status) != 0) return errno;
  // Files are asked again: a program reads a file's size and times this way before it opens it.
  if (kept.trusted && S_ISDIR(status.st_mode)) kept.directories[hostPath] = status;
  return 0;
}

void ForgetHostEntry(const std::string& hostPath) {
  Kept& kept = Known();
  std::string parent = ParentOf(hostPath);
  kept.listings.erase(parent);
  kept.directories.erase(parent);
  ForgetAtOrUnder(kept.listings, hostPath);
  ForgetAtOrUnder(kept.entries, hostPath);
  ForgetAtOrUnder(kept.directories, hostPath);
}

void NoteHostEntry(const std::string& hostPath, bool exists) {
  Kept& kept = Known();
  std::string parent = ParentOf(hostPath);
  auto listing = kept.listings.find(parent);
  std::optional<Listing> before;
  if (kept.trusted && listing != kept.listings.end()) before = listing->second;
  auto directory = kept.directories.find(parent);
  std::optional<struct stat> parentStatus;
  if (kept.trusted && directory != kept.directories.end()) parentStatus = directory->second;
  ForgetHostEntry(hostPath);
  if (!kept.trusted) return;
  kept.entries[hostPath] = {exists, std::nullopt};
  // A name made or removed in it leaves the directory what it was: its kind, owner and mode.
  if (parentStatus) kept.directories[parent] = *parentStatus;
  if (!before) return;
  // The directory's names as they are now: only this one may have come or gone.
  auto changed = std::make_shared<std::vector<std::string>>(*before->names);
  std::string name = hostPath.substr(hostPath.find_last_of('/') + 1);
  std::erase(*changed, name);
  if (exists) changed->push_back(std::move(name));
  kept.listings[parent] = {before->status, std::move(changed)};
}

void ForgetHostDirs() {
  Kept& kept = Known();
  kept.listings.clear();
  kept.entries.clear();
  kept.directories.clear();
}

}  // namespace dos
