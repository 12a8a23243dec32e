/*
 * Lays out a small DOS-like site on the host and runs the launcher there inside tmux. The
 * constructor makes the directories, installs the program and writes a first configuration, which
 * a test may replace before it calls Start.
 */
#include "launcher_site.h"

#include "files/job_file.h"

std::string SiteJobRecord(int n) {
  return FormJobRecord({"Job " + std::to_string(n), std::to_string(n), "1", "c:\\jobs\\a1"});
}

LauncherSite::LauncherSite(const std::string& program) {
  site_.Directories({"c/tarvelin", "c/acad", "c/jobs/a1", "c/logs", "c/temp", "d/work"});
  site_.File("c/acad/acad.exe", "");
  site_.Install(program, "c/tarvelin", "tarvelin");
  Config({"temp=c:\\temp", "acadexe=c:\\acad", "security=off", "log=c:\\logs", "job=c:\\jobs"});
}

void LauncherSite::Config(const std::vector<std::string>& lines) const {
  site_.Config("c/tarvelin", lines);
}

void LauncherSite::Jobs(int count) const {
  std::string bytes;
  // Records are numbered from 1, so a count of 0 writes an empty job file.
  for (int n = 1; n <= count; ++n) bytes += SiteJobRecord(n);
  WriteHostFile(JobFile(), bytes);
}

std::vector<std::string> LauncherSite::Environment() const {
  return {"TARVELIN_DRIVES=" + site_.Drives("CD"), "TARVELIN_DOS_STATE=" + StateFile(),
          "NETUSER=john smith", "TZ=UTC"};
}

std::vector<std::string> LauncherSite::Command() const {
  return {"env", "-C", Host("c"), Host("c/tarvelin/tarvelin")};
}

// The site's variables go in after the caller's, into a copy of the options, so the object a test
// passed in keeps its own list.
std::unique_ptr<TmuxSession> LauncherSite::Start(TmuxSession::Options options) const {
  std::vector<std::string> env = Environment();
  options.environment.insert(options.environment.end(), env.begin(), env.end());
  return std::make_unique<TmuxSession>(Command(), options);
}
