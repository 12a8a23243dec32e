// CHKFSPEC and PARSEFSP on any specification and default extension (first input line), on a
// scratch site with the current directory C:\TARVELIN.
#include <cstdlib>

#include "tests/fuzz/fuzz_drive.h"
#include "util/dos/dos_fs.h"
#include "util/file_services.h"
#include "util/file_spec.h"

namespace {

bool IsFullSpecification(const std::string& full) {
  if (full.size() < 3 || full[0] < 'A' || full[0] > 'Z' || full[1] != ':' || full[2] != '\\') {
    return false;
  }
  for (char c : full) {
    if (c >= 'a' && c <= 'z') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    FuzzSiteRoot();
    dos::ChangeDirectory("C:\\TARVELIN");
    return true;
  }();
  (void)once;
  FuzzInput input{AsText(data, size)};
  std::string_view ext = input.Take();
  std::string_view fileSpec = input.rest;

  FileSpecParts parts = PARSEFSP(fileSpec);
  if (parts.drive.size() > 1 || parts.name.find('\\') != std::string::npos) abort();
  if (parts.drive.size() + parts.directory.size() + parts.name.size() > fileSpec.size()) abort();

  char drive = CurrentDrive();
  std::string directory = CurrentDirectory("");
  CheckedFileSpec checked = CHKFSPEC(fileSpec, ext);
  if (checked.code < -1 || checked.code > 2) abort();
  if (checked.code == 0 && !IsFullSpecification(checked.full)) abort();
  // It may look at another drive, but leaves the current one as it was.
  if (CurrentDrive() != drive || CurrentDirectory("") != directory) abort();
  return 0;
}
