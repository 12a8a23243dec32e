/*
 * Makes the site for the tests of a whole session. The site tool lays out the drives and the
 * configuration; the constructor then adds two jobs, their drawings and a prototype, with sizes
 * and dates that the sorting tests count on. Start runs the session program there in tmux.
 */
#include "road_site.h"

#include <sys/time.h>

#include <cstdlib>
#include <stdexcept>

#include "files/job_file.h"
#include "util/strings.h"

namespace {

time_t LocalTime(int year, int month, int day) {
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  // A negative value lets mktime find out whether summer time holds on that day.
  local.tm_isdst = -1;
  return mktime(&local);
}

}  // namespace

RoadSite::RoadSite() {
  // The site as the site tool lays it out, with the jobs on drive C.
  std::string init = std::string(SITE_PROGRAM) + " init " + site_.Root() +
                     " --security off --sort name --mintime 0 --job 'c:\\jobs' >/dev/null";
  // An exception, because a constructor cannot use the ASSERT macros.
  if (std::system(init.c_str()) != 0) throw std::runtime_error("tarvelin-site init failed");
  site_.Directories({"c/jobs/123/details", "c/protos"});
  site_.File("c/jobs/tarvelin.job",
             FormJobRecord({"House extension", "123", "2", "c:\\jobs\\123"}) +
                 FormJobRecord({"Library roof", "124", "1", "c:\\jobs\\123\\details"}));
  struct Drawing {
    const char* name;
    std::string bytes;
    int year;
  };
  // The names, sizes and years give three different orders; a change here also changes the lists
  // the tests expect.
  const Drawing drawings[] = {
      {"c/jobs/123/HOUSE.DWG", std::string(1234, 'h'), 1993},
      {"c/jobs/123/PLAN.DWG", std::string(52, 'p'), 2044},
      {"c/jobs/123/NOTES.TXT", std::string(812, 'n'), 2001},
      {"c/jobs/123/PLOT.SCR", "ZOOM E\r\n", 2020},
      {"c/jobs/123/details/STAIR.DWG", "s", 2018},
      {"c/protos/PROTO.DWG", "prototype drawing\r\n", 1999},
  };
  for (const Drawing& d : drawings) {
    site_.File(d.name, d.bytes);
    time_t when = LocalTime(d.year, 6, 1);
    timeval times[2] = {{when, 0}, {when, 0}};
    // Set after the file is written, since writing would set the time to now.
    utimes(Host(d.name).c_str(), times);
  }
}

std::unique_ptr<TmuxSession> RoadSite::Start(int rows) const {
  TmuxSession::Options options;
  options.rows = rows;
  options.environment = {"TARVELIN_DRIVES=" + STRIP2(ReadHostFile(Host("drives"))),
                         "XDG_STATE_HOME=" + Host("state"), "NETUSER=john smith",
                         "TARVELIN_CAD_SECONDS=30"};
  // env -u removes a TARVELIN_DOS_STATE inherited from the caller, and -C starts the program in
  // drive C's directory.
  return std::make_unique<TmuxSession>(
      std::vector<std::string>{"env", "-u", "TARVELIN_DOS_STATE", "-C", Host("c"),
                               Host("c/tarvelin/tarvelin-session")},
      options);
}
