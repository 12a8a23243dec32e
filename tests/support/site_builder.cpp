/*
 * Lays out a test site by turning relative names into host paths under the builder's root and
 * writing there. Directories() makes missing parents, but Install(), Config() and File() need
 * their directory to exist, so it is called first.
 */
#include "tests/support/site_builder.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

std::string SiteBuilder::Host(std::string_view relative) const {
  return Root() + "/" + std::string(relative);
}

const SiteBuilder& SiteBuilder::Directories(
    std::initializer_list<std::string_view> relatives) const {
  for (std::string_view relative : relatives) fs::create_directories(Host(relative));
  return *this;
}

std::string SiteBuilder::Install(const std::string& program, std::string_view directory,
                                 std::string_view name) const {
  fs::path target =
      fs::path(Host(directory)) / (name.empty() ? fs::path(program).filename() : fs::path(name));
  std::error_code linked;
  // A hard link cannot cross file systems; the error code keeps that from throwing and lets the
  // copy take over.
  fs::create_hard_link(program, target, linked);
  if (linked) fs::copy_file(program, target, fs::copy_options::overwrite_existing);
  return target.string();
}

void SiteBuilder::Config(std::string_view directory, std::string_view text) const {
  WriteHostFile(Host(directory) + "/tarvelin.cfg", text);
}

void SiteBuilder::Config(std::string_view directory, const std::vector<std::string>& lines) const {
  std::string text;
  // The lines come without their ends; an empty list gives an empty file.
  for (const std::string& line : lines) text += line + "\r\n";
  Config(directory, text);
}

void SiteBuilder::File(std::string_view relative, std::string_view bytes) const {
  WriteHostFile(Host(relative), bytes);
}

std::string SiteBuilder::Drives(std::string_view letters) const {
  std::string drives;
  for (char letter : letters) {
    if (!drives.empty()) drives += ';';
    // The drive letter keeps its case, but its folder is looked for in lower case, so the folders
    // must be named that way.
    drives += std::string(1, letter) + "=" +
              Host(std::string(1, static_cast<char>(std::tolower(letter))));
  }
  return drives;
}
