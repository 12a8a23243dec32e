#include <cstdio>
#include <cstring>
#include <string>

#include "logger/korvash.h"
#include "shared/banner.h"
#include "util/dos/host_dirs.h"

namespace {

constexpr const char* kUsage =
    "Usage: korvash stop | lunch | restart\n"
    "Books the time of the session in the session record into its job's log: stop books it\n"
    "and ends the session, lunch books it and keeps the session, restart starts its clock\n"
    "again. The first of these words found anywhere in the arguments, in any case, decides\n"
    "(korvash /stop). See korvash(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // Only these two exact words: any other keeps its meaning in the command tail.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs(VersionText("korvash").c_str(), stdout);
    return 0;
  }
  // The command tail as DOS passes it: the text after the program name.
  std::string commandText;
  for (int i = 1; i < argc; ++i) {
    commandText += ' ';
    commandText += argv[i];
  }
  // One booking: what it finds of the site's directories holds for the run.
  dos::TrustHostDirsForRun();
  return RunLogger(std::move(commandText));
}
