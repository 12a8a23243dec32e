#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/settings.h"
#include "files/settings_value.h"

namespace {

struct LookupCase {
  const char* file;
  const char* key;
  std::optional<std::string> value;
};

TEST(FindConfigValue, KeyIsTheTextBeforeTheFirstEquals) {
  const LookupCase cases[] = {
      {"TEMP=C:\\WORK\r\n", "temp", "c:\\work\\"},
      {"temp=c:\\work\\\r\n", "temp", "c:\\work\\"},
      {"security=OFF\r\n", "security", "off\\"},
      // The line that names the key, not the first that merely contains it.
      {"job=f:\\joblog\r\nlog=f:\\logs\r\n", "log", "f:\\logs\\"},
      {"job=f:\\joblog\r\nlog=f:\\logs\r\n", "job", "f:\\joblog\\"},
      {"catalog=x\r\nlog=f:\\logs\r\n", "log", "f:\\logs\\"},
      {"log=c:\\temp\\logs\r\ntemp=c:\\work\r\n", "temp", "c:\\work\\"},
      {"logfile=x\r\n", "log", std::nullopt},
      // A value is everything after the first "=".
      {"shroom=run -x=1\r\n", "shroom", "run -x=1\\"},
      {"log==\r\n", "log", "=\\"},
      // Nothing is trimmed; a key with a blank before its "=" is another key.
      {"log=c:\\x  \r\n", "log", "c:\\x  \\"},
      {"log =c:\\x\r\n", "log", std::nullopt},
      {" log=c:\\x\r\n", "log", std::nullopt},
      // A line without "=" is its key alone, with the value of an empty text: a lone backslash.
      {"log\r\n", "log", "\\"},
      {"LOG\r\nlog=f:\\logs\r\n", "log", "\\"},
      {"logs\r\n", "log", std::nullopt},
      {"log \r\n", "log", std::nullopt},
      {"log=\r\n", "log", "\\"},
      {"log=a\r\nlog=b\r\n", "log", "a\\"},
      {"", "log", std::nullopt},
      // Line ends: CR LF, a lone LF, none at the end of the file.
      {"temp=a\nlog=b\n", "log", "b\\"},
      {"temp=a\r\nlog=b", "log", "b\\"},
      {"temp=a\rlog=b\r", "log", "b\\"},
      // Lower-casing knows the accented capitals of the PC character set.
      {"LOG=F:\\\x8E\r\n", "log", "f:\\\x84\\"},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(FindConfigValue(c.file, c.key), c.value) << c.file << " / " << c.key;
  }
}

}  // namespace
