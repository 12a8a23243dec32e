#pragma once
// The one-line banner of both programs: line 1 of the session record, record 1 of every job
// log and the last line of the logger's summary.
#include <string_view>

inline constexpr std::string_view ProductBanner =
    "\xFE Tarvelin 1.80 \xFE AutoCAD Time Recording \xFE";
