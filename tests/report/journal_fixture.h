#pragma once
// Journal lines as fixtures spell them.
#include <string>
#include <string_view>

#include "files/journal.h"

// One line that started at start ("2026-03-04T09:15") and lasted the given minutes.
inline std::string JournalFixtureLine(std::string_view start, int minutes, std::string_view user,
                                      std::string_view job, std::string_view sub,
                                      std::string_view drawing = "house.dwg",
                                      std::string_view description = "House") {
  // The stop field is not read by the reports; any valid time does.
  return "2026-01-01T00:00:00\t" + std::string(start) + ":00\t" + std::to_string(minutes * 60) +
         "\t" + std::string(user) + "\t" + std::string(job) + "\t" + std::string(sub) + "\t" +
         std::string(description) + "\t" + std::string(drawing) + "\tstop\tws-1\n";
}

inline std::string WithHeader(std::string_view lines) {
  return std::string(kJournalHeader) + std::string(lines);
}
