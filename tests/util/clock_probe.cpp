// Prints the clock as the programs read it: "hh:mm:ss failed-flag".
#include <cstdio>
#include <string>

#include "util/calendar.h"
#include "util/clock.h"
#include "util/retrace.h"

int main() {
  // A short pause first: it must end under faketime too, whose sleeps may fail.
  RetraceWait(3147);
  ClockTime now = ReadClockTime();
  std::string text = "xx:xx:xx";
  FormatTime(now.hour, now.minute, now.second, text);
  std::printf("%s %d\n", text.c_str(), now.failed ? 1 : 0);
  return 0;
}
