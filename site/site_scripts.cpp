/*
 * Builds the shell text that starts programs on a site and writes out the files that hold it. A
 * command as SessionCommand forms it goes into the session script of WriteSiteScripts. Paths and
 * drives pass through ShellQuoted, so that the shell takes them literally.
 */
#include "site/site_scripts.h"

#include <iostream>

#include "util/dos/paths.h"
#include "util/dos/safe_replace.h"

namespace fs = std::filesystem;

namespace {

// Within single quotes only the quote itself is special, so it's becomes 'it'\''s': close, an
// escaped quote, open again.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string WrapperText(const fs::path& program, const fs::path& siteDir) {
  // exec puts the program in the shell's place, and "$@" hands each argument on unsplit.
  return "#!/bin/sh\n# Starts the installed " + program.filename().string() +
         " as this site's own program.\n" + dos::kProgramDirVariable + "=" +
         ShellQuoted(siteDir.string()) + "\nexport " + dos::kProgramDirVariable + "\nexec " +
         ShellQuoted(program.string()) + " \"$@\"\n";
}

std::string SessionCommand(const std::string& drives, const std::string& programDir) {
  // The assignment in front works both typed at a shell and after env in the session script.
  return "TARVELIN_DRIVES=" + ShellQuoted(drives) + " " +
         ShellQuoted(programDir + "/tarvelin-session");
}

void WriteSiteScripts(const fs::path& root, const std::string& drives, const std::string& command,
                      MadePaths& made) {
  // The marker of a laid-out site comes last: an init that failed can simply be run again.
  NoteNewFile(root / "session", made);
  dos::SafeReplaceHost(
      (root / "session").string(),
      "#!/bin/sh\n# Starts a Tarvelin session on this site.\nexec env " + command + " \"$@\"\n");
  fs::permissions(root / "session", fs::perms(0755));
  NoteNewFile(root / "drives", made);
  dos::SafeReplaceHost((root / "drives").string(), drives + "\n");
  std::cout << "Site laid out in " << root.string() << ".\n"
            << "TARVELIN_DRIVES=" << drives << "\n"
            << "Start a session there with:\n  " << command << "\n"
            << "(also in " << (root / "drives").string() << " and " << (root / "session").string()
            << ")\n";
}
