#include "road_site.h"

#include <sys/time.h>

#include <filesystem>

#include "launcher/job_file.h"

namespace fs = std::filesystem;

namespace {

void Copy(const std::string& from, const std::string& to) {
  fs::copy_file(from, to);
  fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

time_t LocalTime(int year, int month, int day) {
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return mktime(&local);
}

}  // namespace

RoadSite::RoadSite() {
  for (const char* dir : {"c/tarvelin", "c/acad", "c/jobs/123/details", "c/protos", "f/logs"})
    fs::create_directories(Host(dir));
  Copy(SESSION_PROGRAM, Host("c/tarvelin/tarvelin-session"));
  Copy(TARVELIN_PROGRAM, Host("c/tarvelin/tarvelin"));
  Copy(KORVASH_PROGRAM, Host("c/tarvelin/korvash"));
  Copy(CAD_PROGRAM, Host("c/acad/acad.exe"));
  WriteHostFile(Host("c/tarvelin/tarvelin.cfg"),
                "temp=t:\\\r\nacadexe=c:\\acad\r\nsecurity=off\r\nlog=f:\\logs\r\n"
                "job=c:\\jobs\r\nsort=name\r\nmintime=0\r\n");
  WriteHostFile(Host("c/jobs/tarvelin.job"),
                FormJobRecord({"House extension", "123", "2", "c:\\jobs\\123"}) +
                    FormJobRecord({"Library roof", "124", "1", "c:\\jobs\\123\\details"}));
  struct Drawing {
    const char* name;
    std::string bytes;
    int year;
  };
  const Drawing drawings[] = {
      {"c/jobs/123/HOUSE.DWG", std::string(1234, 'h'), 1993},
      {"c/jobs/123/PLAN.DWG", std::string(52, 'p'), 2044},
      {"c/jobs/123/NOTES.TXT", std::string(812, 'n'), 2001},
      {"c/jobs/123/PLOT.SCR", "ZOOM E\r\n", 2020},
      {"c/jobs/123/details/STAIR.DWG", "s", 2018},
      {"c/protos/PROTO.DWG", "prototype drawing\r\n", 1999},
  };
  for (const Drawing& d : drawings) {
    WriteHostFile(Host(d.name), d.bytes);
    time_t when = LocalTime(d.year, 6, 1);
    timeval times[2] = {{when, 0}, {when, 0}};
    utimes(Host(d.name).c_str(), times);
  }
}

std::unique_ptr<TmuxSession> RoadSite::Start() const {
  TmuxSession::Options options;
  options.environment = {"TARVELIN_DRIVES=C=" + Host("c") + ";F=" + Host("f"),
                         "XDG_STATE_HOME=" + Host("state"), "NETUSER=john smith",
                         "TARVELIN_CAD_SECONDS=30"};
  return std::make_unique<TmuxSession>(
      std::vector<std::string>{"env", "-u", "TARVELIN_DOS_STATE", "-C", Host("c"),
                               Host("c/tarvelin/tarvelin-session")},
      options);
}
