/*
 * Turns a command word into a host file by trying names through FindIn, which takes the mapping
 * from name to host path as a function. A DOS path is mapped once through dos::ToHostPath, while a
 * bare name is tried in the PATH directories in order until one holds an executable match.
 */
#include "session/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "util/dos/dos_names.h"
#include "util/dos/dos_state.h"
#include "util/dos/paths.h"
#include "util/run_error.h"
#include "util/strings.h"

namespace {

using HostOf = std::function<std::string(std::string_view)>;

bool IsRegularFile(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasProgramExtension(std::string_view name) {
  // At least one character must precede the extension, so the shortened name is never empty.
  if (name.size() < 5) return false;
  std::string ext = UpperAscii(name.substr(name.size() - 4));
  return ext == ".EXE" || ext == ".COM" || ext == ".BAT";
}

// The exact name, else the name without its program extension.
std::string FindIn(const HostOf& hostOf, std::string_view name) {
  std::string host = hostOf(name);
  if (IsRegularFile(host)) return host;
  if (HasProgramExtension(name)) {
    host = hostOf(name.substr(0, name.size() - 4));
    if (IsRegularFile(host)) return host;
  }
  return "";
}

bool IsDosPath(std::string_view word) {
  return (word.size() >= 2 && word[1] == ':') || word.find_first_of("\\/") != std::string::npos;
}

std::string FindAlongPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    std::string_view dir = rest.substr(0, rest.find(':'));
    // The last entry has no colon after it, so the prefix is capped at what is left.
    rest.remove_prefix(std::min(rest.size(), dir.size() + 1));
    std::string base = dir.empty() ? "." : std::string(dir);
    std::string found =
        FindIn([&](std::string_view n) { return dos::MatchHostPath(base, n); }, name);
    // A match without execute permission is passed over and the search goes on.
    if (!found.empty() && access(found.c_str(), X_OK) == 0) return found;
  }
  return "";
}

}  // namespace

std::string FindProgram(std::string_view word) {
  if (!IsDosPath(word)) return FindAlongPath(word);
  try {
    return FindIn([](std::string_view n) { return dos::ToHostPath(n); }, word);
  } catch (const RunError&) {
    return "";  // a drive that is not mapped
  }
}
