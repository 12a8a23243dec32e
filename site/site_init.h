#pragma once
// tarvelin-site init DIR: a complete site in DIR. Drive C is DIR/c with the programs in
// C:\TARVELIN (beside their tarvelin.cfg) and the CAD program C:\ACAD\acad.exe; drive F is
// DIR/f with the job, log and user directories; temp is t:\, the directory of each user's own
// that the session runner maps as T:. DIR/drives holds the TARVELIN_DRIVES value and
// DIR/session the one command that starts a session there.
#include <string>
#include <vector>

#include "site/init_options.h"

// Lays the site out with the programs found in programDir; the administrator's password is
// asked for as by create-user-file. Returns the exit status: 0 done, 1 refused or failed; a
// failed run removes what it made (a site's logs, job file, user file and journal stood before
// it, and stay).
int InitSite(const SiteInitOptions& options, const std::string& programDir);

// tarvelin-site init ...: 0 done, 1 refused or failed, 2 a wrong command line.
int SiteInitCommand(const std::vector<std::string>& words);
