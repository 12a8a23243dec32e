#pragma once
// The one way that tests lay out a site: a fresh directory whose folders are the DOS drives
// (c for C:, f for F:, ...), given the directories, programs, configuration and files that a
// test asks for. It is removed with everything in it at the end of its scope.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_site.h"

class SiteBuilder {
 public:
  const std::string& Root() const { return root_.path(); }
  // The host path of a file or directory under the root, e.g. Host("c/jobs/a1").
  std::string Host(std::string_view relative) const;
  // Each directory with its parents.
  const SiteBuilder& Directories(std::initializer_list<std::string_view> relatives) const;
  // A built program put into the directory (a hard link where the file system allows it, else a
  // copy), under name or its own file name; gives its host path.
  std::string Install(const std::string& program, std::string_view directory,
                      std::string_view name = {}) const;
  // tarvelin.cfg in the directory: exactly text, or lines each ended with CR LF.
  void Config(std::string_view directory, std::string_view text) const;
  void Config(std::string_view directory, const std::vector<std::string>& lines) const;
  void File(std::string_view relative, std::string_view bytes) const;
  // The drive map of the letters, each on its folder: Drives("CF") is "C=ROOT/c;F=ROOT/f".
  std::string Drives(std::string_view letters) const;

 private:
  TempDir root_;
};
