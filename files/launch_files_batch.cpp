/*
 * Splits a launch batch file into program lines and their words, or refuses the whole file at the
 * first line that needs a command interpreter. ParseBatchFile cuts the bytes into lines, passes
 * over blank ones and "@echo off", and lets Refusal judge the rest before Words and Unescaped take
 * them apart. That order matters: Refusal needs a trimmed line that is not empty, and Unescaped
 * needs one in which each "%" is doubled.
 */
#include "files/launch_files_batch.h"

#include <algorithm>

#include "util/dos/dos_names.h"
#include "util/strings.h"

namespace {

// The commands that COMMAND.COM carries out itself; no program of that name would run.
constexpr std::string_view kInternalCommands[] = {
    "BREAK", "CALL", "CD",       "CHCP",   "CHDIR", "CLS",    "COPY", "CTTY",   "DATE",     "DEL",
    "DIR",   "ECHO", "ERASE",    "EXIT",   "FOR",   "GOTO",   "IF",   "LH",     "LOADHIGH", "MD",
    "MKDIR", "PATH", "PAUSE",    "PROMPT", "RD",    "REM",    "REN",  "RENAME", "RMDIR",    "SET",
    "SHIFT", "TIME", "TRUENAME", "TYPE",   "VER",   "VERIFY", "VOL"};

// Where COMMAND.COM ends an internal command's name: "cd\jobs" is CD, "echo." is ECHO.
constexpr std::string_view kNameEnds = "./\\:;,=+[]\"";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Whether a "%" stands alone, a variable; "%%" is an escaped "%".
bool HasVariable(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') continue;
    if (i + 1 == line.size() || line[i + 1] != '%') return true;
    ++i;
  }
  return false;
}

std::string Unescaped(std::string_view word) {
  std::string text;
  for (size_t i = 0; i < word.size(); ++i) {
    text += word[i];
    if (word[i] == '%') ++i;  // the second of "%%"; HasVariable has refused a lone one
  }
  return text;
}

// A run of blanks separates like a single one. Quotes have no meaning here, so a quoted name with
// a blank in it becomes two words.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// Case and the number of blanks between the words do not matter, but "@ echo off" is three words
// and ends up refused as an @ line.
bool IsEchoOff(std::string_view line) {
  std::vector<std::string> words = Words(UpperAscii(line));
  return words == std::vector<std::string>{"@ECHO", "OFF"};
}

// The internal command that the word names, or an empty text.
std::string InternalCommandOf(std::string_view word) {
  // The cut also drops an extension, so "copy.exe" counts as COPY. "C:\BIN\COPY.EXE" is cut at the
  // colon to "C", which is no command, and passes as a program.
  std::string name = UpperAscii(word.substr(0, word.find_first_of(kNameEnds)));
  bool internal = std::ranges::find(kInternalCommands, name) != std::end(kInternalCommands);
  return internal ? name : "";
}

// Why a line cannot run as a plain program line; empty when it can.
std::string Refusal(std::string_view line) {
  for (char c : line) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 && c != '\t') return "a control character";
  }
  if (line.find_first_of("<>") != std::string_view::npos) return "redirection";
  if (line.find('|') != std::string_view::npos) return "a pipe";
  if (HasVariable(line)) return "a % variable";
  if (line.front() == ':') return "a label";
  if (line.front() == '@') return "an @ line other than @echo off";
  std::string first = Words(line).front();
  // Exactly two characters, as in "D:"; a program given with its drive, "D:\ACAD.EXE", is longer
  // and goes on.
  if (first.size() == 2 && first[1] == ':') return "a change of drive";
  std::string internal = InternalCommandOf(first);
  if (!internal.empty()) return "the internal command " + internal;
  return "";
}

}  // namespace

BatchFile ParseBatchFile(std::string_view bytes) {
  BatchFile batch;
  bytes = bytes.substr(0, bytes.find('\x1A'));
  int lineNumber = 0;
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // A last line without a line feed uses up all that is left, which ends the loop.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Counted before any line is skipped, so the number is the one an editor shows.
    ++lineNumber;

    std::string_view text = Trimmed(line);
    if (text.empty() || IsEchoOff(text)) continue;
    std::string reason = Refusal(text);
    if (!reason.empty()) {
      // Commands accepted from earlier lines are dropped, so a refused file offers nothing to run.
      batch.commands.clear();
      batch.refusedLine = lineNumber;
      batch.refusedText = std::string(line);
      batch.reason = reason;
      return batch;
    }
    std::vector<std::string> words = Words(text);
    for (std::string& word : words) word = Unescaped(word);
    batch.commands.push_back({lineNumber, std::string(line), std::move(words)});
  }
  return batch;
}
