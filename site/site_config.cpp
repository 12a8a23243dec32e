/*
 * Builds the text of a new configuration file from the init options, with paths in lower case and
 * directories ended by a backslash.
 */
#include "site/site_config.h"

#include <vector>

#include "util/strings.h"

namespace {

std::string WithBackslash(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

}  // namespace

std::string SiteConfigText(const SiteInitOptions& options) {
  std::vector<std::string> lines = {
      "temp=t:\\",
      "acadexe=c:\\acad\\",
      std::string("security=") + (options.securityOn ? "on" : "off"),
      "userid=" + WithBackslash(LowerCased(options.userDir)),
      "log=" + WithBackslash(LowerCased(options.logDir)),
      "job=" + WithBackslash(LowerCased(options.jobDir)),
      "sort=" + options.sort,
      "mintime=" + std::to_string(options.minTime),
  };
  // These three lines are written only when asked for; otherwise the file does not mention the
  // setting.
  if (!options.shroom.empty()) lines.push_back("shroom=" + LowerCased(options.shroom));
  if (options.journalOn) lines.push_back("journal=on");
  if (!options.drawing.empty()) lines.push_back("drawing=" + LowerCased(options.drawing));
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
