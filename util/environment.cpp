/*
 * Parses environment variables as whole decimal numbers.
 */
#include "util/environment.h"

#include <cstdlib>

std::optional<long> EnvironmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // strtol stops at the first character it cannot use, so "20ms" gives none.
  if (*end != '\0') return std::nullopt;
  return value;
}
