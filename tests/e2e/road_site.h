#pragma once
// A site for the whole road of one session on a real terminal, laid out by tarvelin-site init:
// the programs in C:\TARVELIN, the CAD stand-in as C:\ACAD\ACAD.EXE, the logs in F:\LOGS; then
// a job file of two jobs, job 123 in C:\JOBS\123 with drawings of known dates and sizes and a
// subdirectory, and a prototype in C:\PROTOS. Security is off; the temporary directory is t:\,
// which the runner gives this user under the site's own state directory.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/site_builder.h"
#include "tmux_session.h"

class RoadSite {
 public:
  RoadSite();
  std::string Host(std::string_view relative) const { return site_.Host(relative); }
  // Where the runner puts drive T: for this user.
  std::string TempHost(std::string_view name) const {
    return Host("state/tarvelin/temp/") + std::string(name);
  }
  // tarvelin-session in tmux, from C:\ , on a terminal of 80 columns and the rows given.
  std::unique_ptr<TmuxSession> Start(int rows = 25) const;

 private:
  SiteBuilder site_;
};
