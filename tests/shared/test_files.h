#pragma once
// Temporary directories and whole-file reads and writes for tests.
#include <string>
#include <string_view>

// A fresh directory, removed with everything in it at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, std::string_view bytes);
bool HostFileExists(const std::string& path);

// Maps drives C and F of the DOS layer onto fresh directories for the whole test process.
struct TestDrives {
  std::string c;
  std::string f;
};
const TestDrives& UseTestDrives();
