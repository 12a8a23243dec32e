// The yardstick for a whole korvash run: the same file work and nothing else. It locks the job
// log as korvash does, reads its records, rewrites the one of the sub number and prints eight
// lines. Arguments: the log's DOS path and a sub number of three characters.
#include <unistd.h>

#include <string>
#include <string_view>

#include "util/dos/shared_file.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string_view subNumber = argv[2];
  dos::SharedFile log = dos::OpenShared(argv[1], dos::Access::ReadWrite, dos::Sharing::DenyWrite,
                                        dos::Disposition::OpenOrCreate);
  std::string records = log.ReadAll();
  for (size_t at = 320; at + 80 <= records.size(); at += 80) {
    if (std::string_view(records).substr(at + 41, 3) == subNumber) {
      log.WriteAt(static_cast<int64_t>(at), std::string_view(records).substr(at, 80));
      break;
    }
  }
  log.Close();
  std::string output;
  for (int line = 0; line < 8; ++line) output += std::string(78, '-') + "\n";
  return write(STDOUT_FILENO, output.data(), output.size()) < 0;
}
