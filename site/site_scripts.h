#pragma once
// What init leaves for starting sessions: DIR/drives with the TARVELIN_DRIVES value and the
// script DIR/session, and the command that they stand for; the wrappers of the installed
// programs.
#include <filesystem>
#include <string>

#include "site/made_paths.h"

// A wrapper that starts the installed program as the site's own: it names the site's directory
// in TARVELIN_PROGRAM_DIR, so that the program finds the site's tarvelin.cfg beside "itself".
std::string WrapperText(const std::filesystem::path& program, const std::filesystem::path& siteDir);
// The command that starts a session on the site, quoted for a POSIX shell.
std::string SessionCommand(const std::string& drives, const std::string& programDir);
// Writes DIR/session and then DIR/drives, the marker of a laid-out site, and says how to start
// a session there.
void WriteSiteScripts(const std::filesystem::path& root, const std::string& drives,
                      const std::string& command, MadePaths& made);
