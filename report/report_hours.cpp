#include "report/report_hours.h"

#include <algorithm>
#include <cstdio>

namespace {

int64_t RoundedUnits(int64_t seconds, int64_t unit) {
  return (2 * seconds + unit) / (2 * unit);
}

// Largest-remainder shares of whole units of the given size.
std::vector<int64_t> ShareUnits(const std::vector<int64_t>& seconds, int64_t whole, int64_t unit) {
  std::vector<int64_t> shares;
  std::vector<size_t> order;
  for (int64_t part : seconds) {
    whole -= part / unit;
    shares.push_back(part / unit);
    order.push_back(order.size());
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return seconds[a] % unit > seconds[b] % unit; });
  for (size_t i = 0; i < order.size() && whole > 0; ++i, --whole) ++shares[order[i]];
  return shares;
}

}  // namespace

ShownHours RoundedHours(int64_t seconds) {
  return {RoundedUnits(seconds, 60), RoundedUnits(seconds, 36)};
}

std::vector<ShownHours> ShareHours(const std::vector<int64_t>& seconds, ShownHours whole) {
  std::vector<int64_t> minutes = ShareUnits(seconds, whole.minutes, 60);
  std::vector<int64_t> hundredths = ShareUnits(seconds, whole.hundredths, 36);
  std::vector<ShownHours> shares;
  for (size_t i = 0; i < seconds.size(); ++i) shares.push_back({minutes[i], hundredths[i]});
  return shares;
}

std::string HoursText(int64_t seconds) {
  return MinutesText(RoundedUnits(seconds, 60));
}

std::string MinutesText(int64_t minutes) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes / 60),
                static_cast<long long>(minutes % 60));
  return text;
}

std::string DecimalHoursText(int64_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
  return text;
}
