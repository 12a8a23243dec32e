#pragma once
// The command line of tarvelin-site init, and the checks of what it asks for.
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
  // A real CAD program's command ("librecad %f"): the adapter tarvelin-cad-open becomes
  // acad.exe with this command beside it.
  std::string cadCommand;
  std::string drawing;     // the drawing= value; empty: no such line
  bool force = false;      // lay out a site again where one stands (its data is kept)
  bool journalOn = false;  // journal=on in tarvelin.cfg
  std::string group;       // the shared directories' group (setgid, 2770); empty: none given
  bool readable = false;   // with a group: the job directory 2775, readable by others
  // With a group: the administrator's account, which alone may change the user file; empty for
  // the account that runs init (root must name one).
  std::string owner;
  bool help = false;  // --help: the usage, nothing else
};

// The options of "init" (the words after it); a wrong command line throws
// RunError(kErrUsage, message).
SiteInitOptions ParseSiteInit(const std::vector<std::string>& words);
