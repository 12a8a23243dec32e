/*
 * Gives tests temporary directories, whole-file reads and writes that throw on failure, and one
 * pair of drive directories shared by the process.
 */
#include "tests/shared/test_files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvelin-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteHostFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool HostFileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

const TestDrives& UseTestDrives() {
  static TempDir root;
  // Set up once, on the first call, with root built beforehand because the paths lie under it. The
  // environment change holds for the whole process, and root removes the directories at exit.
  static TestDrives drives = [] {
    TestDrives made{root.path() + "/c", root.path() + "/f"};
    std::filesystem::create_directories(made.c);
    std::filesystem::create_directories(made.f);
    std::string mapping = "C=" + made.c + ";F=" + made.f;
    setenv("TARVELIN_DRIVES", mapping.c_str(), 1);
    unsetenv("TARVELIN_DOS_STATE");
    return made;
  }();
  return drives;
}
