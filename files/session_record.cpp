/*
 * Builds, parses and rewrites the eight lines that describe a working session, and moves them to
 * and from disk. The text functions work on bytes in memory, while the file functions add the
 * clock and the file access around them. The order of the array in FormSessionRecord fixes the
 * indexes that ParseSessionRecord and RestartSessionRecord use, so a line can only move if all
 * three change together.
 */
#include "files/session_record.h"

#include <vector>

#include "shared/banner.h"
#include "shared/clock_text.h"
#include "shared/text_file.h"
#include "util/dos/own_file.h"
#include "util/run_error.h"

namespace {

constexpr size_t kLineCount = 8;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kStartingTimeKey = "Starting Time=";

// The result holds views, not copies, so the text behind bytes must outlive it.
std::vector<std::string_view> EightLines(std::string_view bytes) {
  std::vector<std::string_view> lines = SplitLines(bytes, kLineCount);
  if (lines.size() < kLineCount) throw RunError(kErrInputPastEnd);
  return lines;
}

// Everything after the first "=", so that a value holding "=" comes back whole; the key is not
// looked at.
std::string ValueOf(std::string_view line) {
  // "Job#=12=A" gives "12=A"; a line without "=" gives an empty value instead of an error.
  size_t equals = line.find('=');
  return equals == std::string_view::npos ? std::string() : std::string(line.substr(equals + 1));
}

std::string JoinLines(const std::vector<std::string_view>& lines) {
  std::string bytes;
  for (std::string_view line : lines) {
    bytes += line;
    bytes += kLineEnd;
  }
  return bytes;
}

}  // namespace

std::string FormSessionRecord(const SessionStart& start, std::string_view time) {
  std::string rule(80, '\xC4');
  // Indexes 2 to 7 hold the values; the banner and the rule at 0 and 1 are skipped when parsing.
  std::string lines[kLineCount] = {
      std::string(ProductBanner),
      rule,
      "User Name=" + start.userName,
      "Job Description=" + start.jobDescription,
      "Job#=" + start.jobNumber,
      "Sub#=" + start.subNumber,
      "File Selected=" + start.fileName + start.extension,
      std::string(kStartingTimeKey) + std::string(time),
  };
  return JoinLines(std::vector<std::string_view>(std::begin(lines), std::end(lines)));
}

SessionRecord ParseSessionRecord(std::string_view bytes) {
  std::vector<std::string_view> lines = EightLines(bytes);
  return {ValueOf(lines[2]), ValueOf(lines[3]), ValueOf(lines[4]),
          ValueOf(lines[5]), ValueOf(lines[6]), ValueOf(lines[7])};
}

std::string RestartSessionRecord(std::string_view bytes, std::string_view time) {
  std::vector<std::string_view> lines = EightLines(bytes);
  // Needs a name of its own because lines[7] only views it; it must live until JoinLines has
  // copied the text.
  std::string startingTime = std::string(kStartingTimeKey) + std::string(time);
  lines[7] = startingTime;
  return JoinLines(lines);
}

void WriteSessionRecord(std::string_view tempDir, const SessionStart& start) {
  std::string time = ClockText();
  dos::WriteOwnFile(std::string(tempDir) + std::string(kSessionFileName),
                    FormSessionRecord(start, time));
}

void ResetStartTime(std::string_view sessionFile) {
  std::string time = ClockText();
  // The new text is complete before the file is written, so a record with too few lines throws
  // here and the file is not rewritten.
  std::string bytes = RestartSessionRecord(dos::ReadOwnFile(sessionFile), time);
  dos::WriteOwnFile(sessionFile, bytes);
}

std::string ReadSessionBytes(std::string_view sessionFile) {
  return dos::ReadOwnFile(sessionFile);
}

SessionRecord ReadSessionRecord(std::string_view sessionFile) {
  return ParseSessionRecord(dos::ReadOwnFile(sessionFile));
}
