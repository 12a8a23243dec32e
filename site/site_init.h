#pragma once
// tarvelin-site init DIR: a complete site in DIR. Drive C is DIR/c with the programs in
// C:\TARVELIN (beside their tarvelin.cfg) and the CAD program C:\ACAD\acad.exe; drive F is
// DIR/f with the job, log and user directories; temp is t:\, the directory of each user's own
// that the session runner maps as T:. DIR/drives holds the TARVELIN_DRIVES value and
// DIR/session the one command that starts a session there.
#include <optional>
#include <string>
#include <vector>

struct SiteInitOptions {
  std::string directory;  // host directory of the site, made when missing
  bool securityOn = true;
  std::string administrator;  // the user file's first line, with security on
  std::string sort = "none";
  int minTime = 0;
  std::string shroom;  // empty: no shroom line
  std::string jobDir = "f:\\jobs";
  std::string logDir = "f:\\logs";
  std::string userDir = "f:\\users";
  std::string cadProgram;  // host file of the site's own CAD program; empty: the stand-in
  bool force = false;      // lay out a site again where one stands (its data is kept)
  bool journalOn = false;  // journal=on in tarvelin.cfg
  std::string group;       // the shared directories' group (setgid, 2770); empty: none given
  bool readable = false;   // with a group: the job directory 2775, readable by others
};

// The options of "init" (the words after it); nullopt, with a message on standard error, for a
// wrong command line.
std::optional<SiteInitOptions> ParseSiteInit(const std::vector<std::string>& words);

// The lines of tarvelin.cfg for the options, CR LF ended.
std::string SiteConfigText(const SiteInitOptions& options);

// The command that starts a session on the site, quoted for a POSIX shell.
std::string SessionCommand(const std::string& drives, const std::string& programDir);

// Lays the site out with the programs found in programDir; the administrator's password is
// asked for as by create-user-file. Returns the exit status: 0 done, 1 refused or failed; a
// failed run removes what it made (a site's logs, job file, user file and journal stood before
// it, and stay).
int InitSite(const SiteInitOptions& options, const std::string& programDir);

// tarvelin-site init ...: 0 done, 1 refused or failed, 2 a wrong command line.
int SiteInitCommand(const std::vector<std::string>& words);
