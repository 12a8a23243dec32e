#pragma once
// tarvelin-site init DIR: a complete site in DIR. Drive C is DIR/c with the programs in
// C:\TARVELIN (beside their tarvelin.cfg; wrappers that start the installed programs when the
// tool runs from the installed package, else copies) and the CAD program C:\ACAD\acad.exe; drive F
// is DIR/f with the job, log and user directories; temp is t:\, the directory of each user's own
// that the session runner maps as T:. DIR/drives holds the TARVELIN_DRIVES value and
// DIR/session the one command that starts a session there.
#include <string>

#include "site/init_options.h"

// Lays the site out with the programs found in programDir; the administrator's password is
// asked for as by create-user-file. A refusal or a failure throws a RunError that says why.
void InitSite(const SiteInitOptions& options, const std::string& programDir);
