#pragma once
// A scratch site for the fuzz targets: drives C and F in a private temporary directory (in
// memory when /dev/shm exists), a program directory C:\TARVELIN, C:\TEMP, F:\LOGS and F:\JOBS;
// sharing conflicts are not retried. Made once per process, before the first input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The host directory of the site's root, holding c/ and f/.
const std::string& FuzzSiteRoot();
std::string ReadSiteFile(const std::string& relative);
void WriteSiteFile(const std::string& relative, std::string_view bytes);
// Puts the site back as it was made: anything an input created under it is removed.
void ResetSite();

// Reads fuzz input piece by piece: texts cut at a separator byte.
struct FuzzInput {
  std::string_view rest;
  std::string_view Take(char separator = '\n') {
    size_t at = rest.find(separator);
    std::string_view piece = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return piece;
  }
};

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
