/*
 * Turns an exit status into a short text, takes such a text back from the environment, and words
 * it as a sentence for the user. The functions share no state but the text itself, so the prefixes
 * "signal " and "status " must stay the same in each of them.
 */
#include "shared/cad_end.h"

#include <string.h>

#include <cstdlib>

namespace {

constexpr int kSignalStatusBase = 128;
constexpr int kLastSignal = 64;

bool IsNumber(std::string_view text) {
  if (text.empty() || text.size() > 3 || text.front() == '0') return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string CadEndOfStatus(int status) {
  if (status == 0) return "";
  // 137 becomes "signal 9" and 192 "signal 64"; 128 and 193 lie outside the range and stay plain
  // statuses.
  if (status > kSignalStatusBase && status <= kSignalStatusBase + kLastSignal) {
    return "signal " + std::to_string(status - kSignalStatusBase);
  }
  return "status " + std::to_string(status);
}

std::string CadEndFromEnvironment() {
  const char* given = std::getenv(kCadEndVariable);
  if (given == nullptr) return "";
  std::string_view text(given);
  for (std::string_view word : {std::string_view("signal "), std::string_view("status ")}) {
    if (text.starts_with(word) && IsNumber(text.substr(word.size()))) return std::string(text);
  }
  return "";
}

std::string CadEndNote(std::string_view cadEnd) {
  if (cadEnd.starts_with("signal ")) {
    int number = std::atoi(std::string(cadEnd.substr(7)).c_str());
    // Null for a number without a known signal, such as 999, which IsNumber lets through; the
    // sentence then carries the number alone.
    const char* name = sigabbrev_np(number);
    std::string named = name != nullptr ? " (SIG" + std::string(name) + ")" : "";
    return "The CAD program was ended by signal " + std::to_string(number) + named +
           ": unsaved work may be lost.";
  }
  if (cadEnd.starts_with("status ")) {
    return "The CAD program ended with status " + std::string(cadEnd.substr(7)) + ".";
  }
  return "";
}
