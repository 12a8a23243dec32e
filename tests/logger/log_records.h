#pragma once
// Job log records as fixtures spell them.
#include <string>
#include <string_view>

#include "shared/banner.h"

// A record: the text padded with blanks to 78 characters, then CR LF.
inline std::string Record(std::string_view text) {
  std::string record(text);
  record.resize(78, ' ');
  return record + "\r\n";
}

inline const std::string kHeader = Record(ProductBanner) + Record(std::string(78, '\xC4')) +
                                   Record("Job Description                    Job#  Sub#  Time") +
                                   Record(std::string(78, '\xC4'));
