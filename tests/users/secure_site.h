#pragma once
// A whole site with security on, on a temporary drive C, for running the real launcher in tmux: the
// programs and tarvelin.cfg in C:\TARVELIN, AutoCAD's directory, the user file in C:\USERS, jobs,
// logs and the temporary directory.
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/site_builder.h"
#include "tests/users/user_site.h"

class SecureSite {
 public:
  SecureSite();
  std::string Host(const std::string& relative) const { return site_.Host(relative); }
  std::string UserFile() const { return Host("c/users/tarvelin.uid"); }
  void WriteUsers(const PlainUsers& users) const;
  PlainUsers Users() const;
  // TARVELIN_DRIVES and the given NAME=value entries, for a program of this site.
  TmuxSession::Options Options(const std::vector<std::string>& environment = {}) const;
  std::vector<std::string> Launcher() const { return {Host("c/tarvelin/tarvelin")}; }
  std::vector<std::string> SiteTool() const { return {Host("c/tarvelin/tarvelin-site")}; }

 private:
  SiteBuilder site_;
};
