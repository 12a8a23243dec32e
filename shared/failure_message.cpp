#include "shared/failure_message.h"

#include <string_view>

namespace {

struct CodeText {
  int code;
  std::string_view text;
};

constexpr CodeText kMessages[] = {
    {7, "out of memory"},   {14, "out of string space"}, {24, "device timeout"},
    {25, "device fault"},   {51, "internal error"},      {52, "bad file name or number"},
    {53, "file not found"}, {57, "device I/O error"},    {61, "disk full"},
    {64, "bad file name"},  {71, "disk not ready"},      {75, "path/file access error"},
    {76, "path not found"},
};

}  // namespace

std::string FailureMessage(int code) {
  for (const CodeText& entry : kMessages) {
    if (entry.code == code) return std::string(entry.text);
  }
  // A number is printed with a blank in place of the plus sign.
  return (code < 0 ? "Error " : "Error  ") + std::to_string(code);
}
