/*
 * Turns terminal modes into one line of text and back, and keeps that line in a file under the
 * temporary directory. Forming and parsing share one fixed order, flag words first and then the
 * NCCS control characters, so a change to one needs the same change in the other. Reading gives
 * nullopt alike for an absent, unreadable or malformed file, while writing and removing let their
 * errors through to the caller.
 */
#include "files/saved_modes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "files/file_names.h"
#include "util/dos/host_error.h"
#include "util/dos/own_file.h"
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace {

constexpr size_t kFlagWords = 4;

std::string DosPathOf(std::string_view tempDir) {
  return std::string(tempDir) + std::string(kSavedModesFileName);
}

// One bad word empties the whole result, which the caller's count check then refuses. The limit of
// eight digits keeps stoul within range, so it cannot throw here.
std::vector<unsigned long> Words(std::string_view text) {
  std::vector<unsigned long> words;
  while (!text.empty()) {
    std::string_view word = text.substr(0, text.find(':'));
    if (word.empty() || word.size() > 8 ||
        word.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
      return {};
    }
    words.push_back(std::stoul(std::string(word), nullptr, 16));
    // The last word has no colon after it: with "1f:0" the first pass drops three characters, the
    // second only the one that is left.
    text.remove_prefix(std::min(text.size(), word.size() + 1));
  }
  return words;
}

}  // namespace

std::string FormSavedModes(const termios& modes) {
  char word[16];
  std::string text;
  for (tcflag_t flags : {modes.c_iflag, modes.c_oflag, modes.c_cflag, modes.c_lflag}) {
    snprintf(word, sizeof word, "%lx:", static_cast<unsigned long>(flags));
    text += word;
  }
  for (size_t i = 0; i < NCCS; ++i) {
    snprintf(word, sizeof word, "%x", static_cast<unsigned>(modes.c_cc[i]));
    text += word;
    text += i + 1 < NCCS ? ":" : "\n";
  }
  return text;
}

std::optional<termios> ParseSavedModes(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  std::vector<unsigned long> words = Words(text);
  // The count must match exactly, so a line written where NCCS differs is refused too.
  if (words.size() != kFlagWords + NCCS) return std::nullopt;
  termios modes{};
  modes.c_iflag = static_cast<tcflag_t>(words[0]);
  modes.c_oflag = static_cast<tcflag_t>(words[1]);
  modes.c_cflag = static_cast<tcflag_t>(words[2]);
  modes.c_lflag = static_cast<tcflag_t>(words[3]);
  for (size_t i = 0; i < NCCS; ++i) {
    // Refused here, since the cast would silently cut 0x103 down to 0x03.
    if (words[kFlagWords + i] > 0xFF) return std::nullopt;
    modes.c_cc[i] = static_cast<cc_t>(words[kFlagWords + i]);
  }
  // The line's speed is the terminal's own, never taken from the file.
  return modes;
}

void WriteSavedModes(std::string_view tempDir, const termios& modes) {
  dos::WriteOwnFile(DosPathOf(tempDir), FormSavedModes(modes));
}

std::optional<termios> ReadSavedModes(std::string_view tempDir) {
  try {
    std::optional<std::string> text = dos::ReadOwnFileIfPresent(DosPathOf(tempDir));
    return text ? ParseSavedModes(*text) : std::nullopt;
  } catch (const RunError&) {
    return std::nullopt;
  }
}

void RemoveSavedModes(std::string_view tempDir) {
  std::string host = dos::ToHostPath(DosPathOf(tempDir));
  if (unlink(host.c_str()) != 0 && errno != ENOENT) dos::ThrowHostError(errno, host);
}
