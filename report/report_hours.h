#pragma once
// Hours as the reports show them: every figure from whole seconds, never through binary
// floating point, and parts that always add up to their whole.
#include <cstdint>
#include <string>
#include <vector>

// Hours as shown, in whole minutes (h:mm) and in hundredths (decimal hours).
struct ShownHours {
  int64_t minutes = 0, hundredths = 0;
};
// The grand total rounded half up from whole seconds.
ShownHours RoundedHours(int64_t seconds);
// The shown hours of the parts of a whole already shown as whole: each part its whole minutes,
// and the minutes left over go to the parts with the largest remainders (the earlier on a tie);
// the hundredths are shared in proportion to those minutes (to the seconds when every part has
// none), so that a part of 0:00 shows 0.00. The parts always sum to the whole.
std::vector<ShownHours> ShareHours(const std::vector<int64_t>& seconds, ShownHours whole);
// The minutes of parts whose whole another view shows: as ShareHours gives them wherever the
// whole lies within what their rounding can reach, else in proportion to their seconds by the
// largest remainders; they always sum to minutes.
std::vector<int64_t> ShareMinutes(const std::vector<int64_t>& seconds, int64_t minutes);

// Seconds as h:mm, rounded half up to the minute.
std::string HoursText(int64_t seconds);
std::string MinutesText(int64_t minutes);          // h:mm
std::string DecimalHoursText(int64_t hundredths);  // 2.93
