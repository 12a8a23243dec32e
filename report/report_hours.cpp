/*
 * Rounds seconds to whole minutes and hundredths of an hour in integer arithmetic, splits such
 * whole figures among parts, and formats them. Two ways of splitting underlie the public
 * functions: one starts from each part's own whole units, the other from its proportion of the
 * whole. Both then hand out the units left over by largest remainder, through a sorted list of
 * indexes that leaves the parts in their order.
 */
#include "report/report_hours.h"

#include <algorithm>
#include <cstdio>

namespace {

int64_t RoundedUnits(int64_t seconds, int64_t unit) {
  // Doubling both sides adds half a unit without a fraction: for a unit of 60, 89 seconds give 238
  // / 120 = 1 and 90 give 240 / 120 = 2. Seconds must not be negative, as the division truncates
  // towards zero.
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
  // Parts of 100, 50 and 30 seconds with a whole of 3 minutes start at 1, 0 and 0, and the 2 left
  // go to remainders 50 and 40, giving 2, 1, 0. A part gains at most one unit, so the sum is right
  // only for a whole from the floors' sum up to that plus the number of parts.
  for (size_t i = 0; i < order.size() && whole > 0; ++i, --whole) ++shares[order[i]];
  return shares;
}

// Shares of whole in proportion to the parts, each its quota's whole units and the units left
// over to the largest remainders.
std::vector<int64_t> ProportionalShares(const std::vector<int64_t>& parts, int64_t whole) {
  int64_t sum = 0;
  for (int64_t part : parts) sum += part;
  std::vector<int64_t> shares, remainders;
  std::vector<size_t> order;
  int64_t left = whole;
  for (int64_t part : parts) {
    // Multiplying before dividing keeps the quota exact, so the product must fit 64 bits. A zero
    // sum would divide by zero; then the whole is left for the loop below.
    shares.push_back(sum == 0 ? 0 : part * whole / sum);
    remainders.push_back(sum == 0 ? 0 : part * whole % sum);
    left -= shares.back();
    order.push_back(order.size());
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
  // The index wraps for parts that are all zero: a whole of 3 over two of them gives 2 and 1.
  for (size_t i = 0; left > 0 && !order.empty(); ++i, --left) ++shares[order[i % order.size()]];
  return shares;
}

}  // namespace

std::vector<int64_t> ShareMinutes(const std::vector<int64_t>& seconds, int64_t minutes) {
  int64_t floors = 0;
  for (int64_t part : seconds) floors += part / 60;
  // Parts of 90 and 90 seconds can be shown as 2 to 4 minutes in total; a whole of 6 is out of
  // reach and is split in proportion, 3 and 3.
  if (minutes >= floors && minutes <= floors + static_cast<int64_t>(seconds.size())) {
    return ShareUnits(seconds, minutes, 60);
  }
  return ProportionalShares(seconds, minutes);
}

ShownHours RoundedHours(int64_t seconds) {
  return {RoundedUnits(seconds, 60), RoundedUnits(seconds, 36)};
}

std::vector<ShownHours> ShareHours(const std::vector<int64_t>& seconds, ShownHours whole) {
  std::vector<int64_t> minutes = ShareUnits(seconds, whole.minutes, 60);
  // The hundredths follow the minutes, so that no part shows 0:00 beside 0.01.
  bool anyMinutes = std::any_of(minutes.begin(), minutes.end(), [](int64_t m) { return m != 0; });
  // Parts of 50 and 20 seconds make 1 minute and 2 hundredths. The minutes fall as 1 and 0, so the
  // hundredths become 2 and 0, where sharing by seconds would give 1 and 1.
  std::vector<int64_t> hundredths =
      ProportionalShares(anyMinutes ? minutes : seconds, whole.hundredths);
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
