// The DOS path mapping on any path: a path completes to a full DOS path and maps to a host path
// that never leaves its drive's directory (the scratch drives hold no links); directory
// searches on any pattern end.
#include <cstdlib>

#include "tests/fuzz/fuzz_drive.h"
#include "util/dos/dos_fs.h"
#include "util/dos/paths.h"
#include "util/file_services.h"
#include "util/run_error.h"

namespace {

bool Within(const std::string& host, const std::string& root) {
  return host == root || (host.starts_with(root) && host[root.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    FuzzSiteRoot();
    WriteSiteFile("c/tarvelin/House.DWG", "x");
    WriteSiteFile("f/logs/123.LOG", "x");
    return true;
  }();
  (void)once;
  std::string path(AsText(data, size));
  try {
    std::string full = dos::FullDosPath(path);
    if (full.size() < 3 || full[1] != ':' || full[2] != '\\') abort();
    std::string host = dos::ToHostPath(path);
    std::optional<std::string> root = dos::DriveRoot(full[0]);
    if (!root || !Within(host, *root)) abort();
  } catch (const RunError&) {
  }
  SearchRecord record;
  int found = 0;
  for (int code = FindFirst(record, path, kAttrDirectory); code == 0; code = FindNext(record)) {
    if (++found > 100) abort();  // the scratch drives hold a handful of entries
  }
  return 0;
}
