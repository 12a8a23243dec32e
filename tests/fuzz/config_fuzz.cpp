// tarvelin.cfg: the lookup of every key in any text, and both programs' settings read from it
// on a scratch site.
#include <cstdlib>

#include "files/settings.h"
#include "files/settings_value.h"
#include "tests/fuzz/fuzz_drive.h"
#include "util/run_error.h"

namespace {

constexpr const char* kKeys[] = {"temp", "acadexe", "security", "userid", "log",
                                 "job",  "shroom",  "sort",     "mintime"};

// Empty passes, but any other directory must end in a backslash, since file names are appended to
// it directly.
void CheckDirectory(const std::string& directory) {
  if (!directory.empty() && directory.back() != '\\') abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = AsText(data, size);
  for (const char* key : kKeys) {
    std::optional<std::string> value = FindConfigValue(text, key);
    if (!value) continue;
    // A value that was found is never empty: even "log=" gives a lone backslash.
    if (value->empty() || value->back() != '\\') abort();
    for (char c : *value) {
      if (c >= 'A' && c <= 'Z') abort();  // lines are lower-cased
    }
  }
  // A load may create the temp directory, so each input starts from a fresh site.
  ResetSite();
  WriteSiteFile("c/tarvelin/tarvelin.cfg", text);
  // RunError is a proper answer to a bad configuration; another exception would escape and end the
  // run.
  try {
    Settings logger = LoadLoggerSettingsFor("C:\\TARVELIN\\KORVASH");
    CheckDirectory(logger.tempDir);
    CheckDirectory(logger.logDir);
    // Negative values are let through, as only the upper end is limited.
    if (logger.minTime > 59) abort();
  } catch (const RunError&) {
  }
  // A block of its own, so that the launcher is tried even when the logger refused the text.
  try {
    Settings launcher = LoadSettingsFor("C:\\TARVELIN\\TARVELIN");
    for (const std::string* directory : {&launcher.tempDir, &launcher.acadDir, &launcher.userDir,
                                         &launcher.logDir, &launcher.jobDir}) {
      CheckDirectory(*directory);
    }
    if (launcher.sortMode < 0 || launcher.sortMode > 3) abort();
  } catch (const RunError&) {
  }
  return 0;
}
