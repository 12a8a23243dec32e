#pragma once
// The one-line banner of both programs: line 1 of the session record, record 1 of every job
// log and the last line of the logger's summary.
#include <string>
#include <string_view>

inline constexpr std::string_view ProductBanner =
    "\xFE Tarvelin 1.80 \xFE AutoCAD Time Recording \xFE";

inline constexpr std::string_view kProductVersion = "1.80";

// What --version prints: "NAME 1.80".
inline std::string VersionText(std::string_view program) {
  return std::string(program) + " " + std::string(kProductVersion) + "\n";
}
