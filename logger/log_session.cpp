#include "logger/log_session.h"

#include <new>

#include "logger/console.h"
#include "logger/elapsed.h"
#include "logger/fixed_width.h"
#include "logger/job_log.h"
#include "shared/banner.h"
#include "shared/clock_text.h"
#include "util/dos/dos_fs.h"
#include "util/run_error.h"
#include "util/strings.h"

std::vector<std::string> SummaryLines(const Booking& booking) {
  std::string rule(78, '\xC4');
  const SessionRecord& session = booking.session;
  return {
      "",
      booking.logName + " updated at " + booking.now +
          " as follows:      Thank you for using Tarvelin",
      rule,
      FitText("User Name             Job#  Sub#  Time", 78),
      rule,
      FitText(session.userName, 20) + "  " + FitText(session.jobNumber, 5) + "." +
          FitText(session.subNumber, 3) + "   " + booking.elapsed,
      rule,
      std::string(ProductBanner),
      "",
  };
}

Booking BookSession(const Settings& settings, bool lunch) {
  Booking booking;
  booking.now = ClockText();
  booking.session = ReadSessionRecord(settings.sessionFile);
  const SessionRecord& session = booking.session;
  // A starting time that is no time of day would book a meaningless span.
  if (!IsClockTime(session.startingTime)) throw RunError(kErrTypeMismatch);
  booking.logName = STRIP2(session.jobNumber) + ".LOG";
  booking.elapsed = ELAPSED(session.startingTime, booking.now);

  int16_t hours = TextToInt(std::string_view(booking.elapsed).substr(0, 2));
  int16_t minutes = TextToInt(std::string_view(booking.elapsed).substr(3, 2));
  if (hours == 0 && minutes < settings.minTime) {
    booking.elapsed = "Less than " + IntToStr(settings.minTime) + " minute(s) - time not logged.";
  } else {
    BookIntoJobLog(settings.logDir + booking.logName, session, booking.elapsed);
  }
  if (!lunch) dos::RemoveFile(settings.sessionFile);
  return booking;
}

int LogSession(const Settings& settings, bool lunch) {
  Booking booking;
  try {
    booking = BookSession(settings, lunch);
  } catch (const RunError&) {
    PrintLine("Could not Log-out");
    return 1;
  } catch (const std::bad_alloc&) {
    PrintLine("Could not Log-out");
    return 1;
  }
  ClearScreen();
  for (const std::string& line : SummaryLines(booking)) PrintLine(line);
  return 0;
}
