/*
 * Turns one clock reading into text, checking for a failed reading before any of it is formatted.
 */
#include "shared/clock_text.h"

#include "util/calendar.h"
#include "util/clock.h"
#include "util/run_error.h"

std::string ClockText() {
  ClockTime clock = ReadClockTime();
  if (clock.failed) throw RunError(kErrDeviceIo);
  std::string text = "xx:xx:xx";
  FormatTime(clock.hour, clock.minute, clock.second, text);
  return text;
}
