#include "tests/users/secure_site.h"

#include <filesystem>

namespace {

void Install(const std::string& program, const std::string& directory) {
  namespace fs = std::filesystem;
  fs::path target = fs::path(directory) / fs::path(program).filename();
  std::error_code linked;
  fs::create_hard_link(program, target, linked);
  if (linked) fs::copy_file(program, target);
}

}  // namespace

SecureSite::SecureSite() {
  for (const char* dir : {"c/tarvelin", "c/acad", "c/users", "c/jobs", "c/logs", "c/temp"}) {
    std::filesystem::create_directories(Host(dir));
  }
  Install(TARVELIN_PROGRAM, Host("c/tarvelin"));
  Install(SITE_TOOL, Host("c/tarvelin"));
  WriteHostFile(Host("c/acad/acad.exe"), "");
  WriteHostFile(Host("c/tarvelin/tarvelin.cfg"),
                "temp=c:\\temp\r\nacadexe=c:\\acad\r\nsecurity=on\r\nuserid=c:\\users\r\n"
                "log=c:\\logs\r\njob=c:\\jobs\r\n");
}

void SecureSite::WriteUsers(const PlainUsers& users) const {
  WriteHostFile(UserFile(), UserFileBytes(users));
}

PlainUsers SecureSite::Users() const {
  return PlainUsersOf(ReadHostFile(UserFile()));
}

TmuxSession::Options SecureSite::Options(const std::vector<std::string>& environment) const {
  TmuxSession::Options options;
  options.environment = {"TARVELIN_DRIVES=C=" + Host("c")};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  return options;
}
