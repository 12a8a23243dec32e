/*
 * Lays out the site's directories, programs and configuration on construction, then moves user
 * lists to and from the user file. The constructor writes no user file, so WriteUsers has to come
 * before Users.
 */
#include "tests/users/secure_site.h"

SecureSite::SecureSite() {
  site_.Directories({"c/tarvelin", "c/acad", "c/users", "c/jobs", "c/logs", "c/temp"});
  site_.Install(TARVELIN_PROGRAM, "c/tarvelin");
  site_.Install(SITE_TOOL, "c/tarvelin");
  site_.File("c/acad/acad.exe", "");
  site_.Config("c/tarvelin", {"temp=c:\\temp", "acadexe=c:\\acad", "security=on",
                              "userid=c:\\users", "log=c:\\logs", "job=c:\\jobs"});
}

void SecureSite::WriteUsers(const PlainUsers& users) const {
  WriteHostFile(UserFile(), UserFileBytes(users));
}

PlainUsers SecureSite::Users() const {
  return PlainUsersOf(ReadHostFile(UserFile()));
}

TmuxSession::Options SecureSite::Options(const std::vector<std::string>& environment) const {
  TmuxSession::Options options;
  options.environment = {"TARVELIN_DRIVES=" + site_.Drives("C")};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  return options;
}
