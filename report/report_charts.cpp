/*
 * Writes the two charts as SVG text. For the weekly one, WeekSegments turns the report's rows into
 * bar segments and a job list; WeekChart adds the segments' minutes to the week totals, takes the
 * scale from the largest total and draws grid, bars and legend. The chart by user draws its rows
 * directly with the same scale function. Lengths and figures come from the table's minutes, while
 * the exact seconds serve to rank the jobs and fill the data-seconds attributes. A job's colour is
 * its place in the job list, which bars and legend share.
 */
#include "report/report_charts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>

#include "report/html_text.h"
#include "report/report_figures.h"

namespace {

constexpr const char* kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                    "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
                                    "#bcbd22", "#17becf", "#393b79", "#637939"};
// The hours written on a segment: dark on the light colours, white on the others.
constexpr const char* kLightColours[] = {"#ff7f0e", "#e377c2", "#bcbd22", "#17becf", "#bbbbbb"};
constexpr double kLeft = 58, kTop = 24, kPlotWidth = 620;
// Segments this tall and bars this wide hold their hours (15-unit text).
constexpr double kLabelHeight = 20, kLabelWidth = 40;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Stands in the job field of the shared segments and of their legend entry; comparing with it is
// what gives them the grey colour, their own label and the last place.
constexpr std::string_view kOtherJobs = "other jobs";
constexpr const char* kOtherColour = "#bbbbbb";

// A job with its description, as the legend and the tooltips name it.
std::string JobLabel(const std::string& job, const std::string& description) {
  // The result is already escaped, so callers put it into the page as it is.
  if (job == kOtherJobs) return "Other jobs";
  return "Job " + HtmlEscaped(job) + (description.empty() ? "" : " " + HtmlEscaped(description));
}

// Beyond the jobs that have a colour of their own, the smaller ones share one bar segment a
// week, drawn last and grey.

struct WeekSegment {
  int32_t week;  // its Monday
  std::string job;
  int64_t seconds;
  int64_t minutes;  // as the page's table has them
};

struct ChartJob {
  std::string job, description;
};

// Gives the segments ordered by week and fills jobs with the legend's entries. minutes runs
// parallel to the report's rows: minutes[i] belongs to row i, so neither may be sorted or filtered
// alone.
std::vector<WeekSegment> WeekSegments(const Report& byWeekJob, const std::vector<int64_t>& minutes,
                                      std::vector<ChartJob>& jobs) {
  std::map<std::string, int64_t> jobTotals;
  std::map<std::string, std::string> descriptions;
  for (const ReportRow& r : byWeekJob.rows) {
    jobTotals[r.keys[1]] += r.seconds;
    descriptions[r.keys[1]] = r.description;
  }
  std::vector<std::pair<int64_t, std::string>> ranked;
  // The seconds are negated so that an ascending sort puts the largest job first; equal sums fall
  // back to the job's text, which keeps the choice the same from run to run.
  for (const auto& [job, seconds] : jobTotals) ranked.emplace_back(-seconds, job);
  std::sort(ranked.begin(), ranked.end());
  // Up to 12 jobs have a colour each. With 13, only the 11 largest keep their own and the other
  // two share the grey segment, so the legend never exceeds 12 entries.
  size_t own = ranked.size() <= std::size(kColours) ? ranked.size() : std::size(kColours) - 1;
  std::set<std::string> coloured;
  for (size_t i = 0; i < own; ++i) coloured.insert(ranked[i].second);
  std::vector<std::string> inOrder(coloured.begin(), coloured.end());
  // Colours are given in job number order, not by size; the ranking only decides which jobs get
  // one.
  std::sort(inOrder.begin(), inOrder.end(), JobNumberBefore);
  jobs.clear();
  for (const std::string& job : inOrder) jobs.push_back({job, descriptions[job]});
  if (own < ranked.size()) jobs.push_back({std::string(kOtherJobs), ""});

  std::vector<WeekSegment> segments;
  std::map<int32_t, size_t> otherOfWeek;  // where each week's shared segment is
  for (size_t i = 0; i < byWeekJob.rows.size(); ++i) {
    const ReportRow& r = byWeekJob.rows[i];
    if (coloured.count(r.keys[1])) {
      segments.push_back({r.weekStart, r.keys[1], r.seconds, minutes[i]});
      continue;
    }
    // Notes the index the week's shared segment is about to get. An index stays good when the
    // vector grows, where a pointer or reference would not.
    auto [at, added] = otherOfWeek.try_emplace(r.weekStart, segments.size());
    if (added) {
      segments.push_back({r.weekStart, std::string(kOtherJobs), r.seconds, minutes[i]});
    } else {
      segments[at->second].seconds += r.seconds;
      segments[at->second].minutes += minutes[i];
    }
  }
  // Within each week the shared segment goes last.
  std::stable_sort(
      segments.begin(), segments.end(), [](const WeekSegment& a, const WeekSegment& b) {
        // Only week and shared or not are compared; the stable sort keeps a week's other segments
        // in the order of the report's rows.
        return a.week != b.week ? a.week < b.week : a.job != kOtherJobs && b.job == kOtherJobs;
      });
  return segments;
}

// "30 min" or "2 h".
std::string TickText(int64_t seconds, const HoursScale& scale) {
  // Ticks are whole multiples of the step, so these divisions lose nothing.
  return scale.step < 3600 ? std::to_string(seconds / 60) + " min"
                           : std::to_string(seconds / 3600) + " h";
}

// Picks the style class for a figure on this colour. The colours are compared as text, not as
// pointers, so a new light colour has to be spelled alike in both tables.
std::string TextClass(const char* colour) {
  bool light = std::any_of(std::begin(kLightColours), std::end(kLightColours),
                           [&](const char* c) { return std::string_view(c) == colour; });
  return light ? "on-light" : "on-bar";
}

// Neither attributes nor text is escaped here: the caller escapes what comes from the data, and
// attributes has to begin with a blank.
std::string Text(double x, double y, const std::string& attributes, const std::string& text) {
  return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\"" + attributes + ">" + text +
         "</text>";
}

// The week's label under its bar: W44 over its Monday's date.
std::string WeekAxisLabel(int32_t monday, double x, double y) {
  return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) +
         "\" text-anchor=\"middle\"><tspan x=\"" + Number(x) + "\">W" + WeekText(monday).substr(6) +
         "</tspan><tspan x=\"" + Number(x) + "\" dy=\"17\">" + DayMonthText(monday) +
         "</tspan></text>\n";
}

}  // namespace

// Tries the steps in ascending order and rounds the maximum up to a multiple of the first that
// fits. For 7 hours (25200 s) a step of 1 h would need 7 ticks; 2 h needs 4, so the step is 7200
// and the top 28800.
HoursScale ScaleFor(int64_t maxSeconds) {
  // Steps of minutes for a short period, of hours (1, 2 or 5 times a power of ten) beyond.
  constexpr int64_t kMinuteSteps[] = {60, 120, 300, 600, 900, 1800};
  // Without any hours the scale is still one hour high, so that callers can divide by its top.
  if (maxSeconds <= 0) return {3600, 3600};
  // The division rounds up, so a maximum just above five steps needs a sixth and is refused.
  auto fits = [&](int64_t step) { return (maxSeconds + step - 1) / step <= 5; };
  for (int64_t step : kMinuteSteps) {
    if (fits(step)) return {(maxSeconds + step - 1) / step * step, step};
  }
  for (int64_t power = 3600;; power *= 10) {
    for (int64_t factor : {1, 2, 5}) {
      int64_t step = factor * power;
      if (fits(step)) return {(maxSeconds + step - 1) / step * step, step};
    }
  }
}

// A tally whose first day lies after its last gives an empty map. Otherwise the days advance by 7
// from the first week's Monday, so weeks without bookings are there too.
std::map<int32_t, int64_t> WeeksSpanned(const ReportTally& tally) {
  int32_t first = tally.firstDay, last = tally.lastDay;
  std::map<int32_t, int64_t> weeks;
  for (int32_t day = WeekStart(first); first <= last && day <= last; day += 7) weeks[day] = 0;
  return weeks;
}

// weekTotals comes by value and is filled here. The weeks it already has with no minutes keep
// their place on the axis as gaps; without them, weeks far apart would stand side by side.
std::string WeekChart(const Report& byWeekJob, const Report& table,
                      std::map<int32_t, int64_t> weekTotals) {
  std::vector<ChartJob> jobs;
  std::vector<WeekSegment> segments =
      WeekSegments(byWeekJob, WeekJobMinutes(byWeekJob, table), jobs);
  // Every figure and every bar in the table's minutes, so that what the chart draws is what the
  // table says.
  for (const WeekSegment& segment : segments) weekTotals[segment.week] += segment.minutes;
  auto colourOf = [&](const std::string& job) {
    if (job == kOtherJobs) return kOtherColour;
    // The position is always found and within the colour table: each segment that is not shared
    // has its job in the list, and WeekSegments puts no more than 12 such jobs there.
    size_t at = static_cast<size_t>(
        std::find_if(jobs.begin(), jobs.end(), [&](const ChartJob& j) { return j.job == job; }) -
        jobs.begin());
    return kColours[at];
  };
  int64_t maxMinutes = 0;
  for (const auto& [week, minutes] : weekTotals) maxMinutes = std::max(maxMinutes, minutes);
  // The scale works in seconds, the totals in minutes.
  HoursScale scale = ScaleFor(maxMinutes * 60);
  double perSecond = kWeekPlotHeight / static_cast<double>(scale.top);
  // The plot is split evenly among the weeks. 10 weeks get slots of 62 and bars of 43.4 units; 12
  // weeks get 51.67 and 36.17, too narrow for figures, and a label under every second bar.
  double slot = kPlotWidth / static_cast<double>(weekTotals.size());
  double barWidth = std::min(48.0, slot * 0.7);
  double height = kTop + kWeekPlotHeight + 44;

  // Room on the right for the half of the last week's label.
  std::string svg = "<svg id=\"weeks\" viewBox=\"0 0 " + Number(kLeft + kPlotWidth + 34) + " " +
                    Number(height) + "\" role=\"img\" aria-label=\"Hours per week by job\">\n";
  // The top is a multiple of the step, so the last line falls exactly on it. SVG's y grows
  // downwards, hence the subtraction.
  for (int64_t tick = 0; tick <= scale.top; tick += scale.step) {
    double y = kTop + kWeekPlotHeight - static_cast<double>(tick) * perSecond;
    svg += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kLeft + kPlotWidth) +
           "\" y1=\"" + Number(y) + "\" y2=\"" + Number(y) + "\"/>";
    svg += Text(kLeft - 6, y + 5, " text-anchor=\"end\"", TickText(tick, scale)) + "\n";
  }
  // A week label is about 50 units wide: on narrow bars only every few weeks get one.
  size_t labelEvery = static_cast<size_t>(std::ceil(56 / slot));
  size_t weekIndex = 0;
  for (const auto& [week, total] : weekTotals) {
    // Has to be worked out before the next line advances weekIndex.
    bool labelled = weekIndex % labelEvery == 0;
    double x = kLeft + slot * static_cast<double>(weekIndex++) + (slot - barWidth) / 2;
    // The top edge of what is drawn so far: it starts on the axis, rises by each segment's height,
    // and at the end places the week's total above the bar.
    double base = kTop + kWeekPlotHeight;
    // The hours written on the segments add up to the week's, written above its bar; a
    // segment of 0:00 is left out.
    for (const WeekSegment& segment : segments) {
      if (segment.week != week || segment.minutes == 0) continue;
      double h = static_cast<double>(segment.minutes * 60) * perSecond;
      // Moved before the rectangle is written, because a rectangle's y is its upper edge.
      base -= h;
      std::string hours = MinutesText(segment.minutes);
      std::string description;
      for (const ChartJob& job : jobs) {
        if (job.job == segment.job) description = job.description;
      }
      svg += "<rect class=\"bar\" data-week=\"" + WeekText(week) + "\" data-job=\"" +
             HtmlEscaped(segment.job) + "\" data-seconds=\"" + std::to_string(segment.seconds) +
             "\" data-minutes=\"" + std::to_string(segment.minutes) + "\" x=\"" + Number(x) +
             "\" y=\"" + Number(base) + "\" width=\"" + Number(barWidth) + "\" height=\"" +
             Number(h) + "\" fill=\"" + colourOf(segment.job) + "\"><title>" + WeekLabel(week) +
             ", " + JobLabel(segment.job, description) + ": " + hours + "</title></rect>\n";
      // On a scale of 8 hours, 20 units stand for 48 minutes; a shorter segment shows its time
      // only in the tooltip.
      if (h >= kLabelHeight && barWidth >= kLabelWidth) {
        svg += Text(x + barWidth / 2, base + h / 2 + 5,
                    " class=\"" + TextClass(colourOf(segment.job)) +
                        "\" text-anchor=\"middle\" data-seconds=\"" +
                        std::to_string(segment.seconds) + "\"",
                    hours) +
               "\n";
      }
    }
    if (total > 0 && barWidth >= kLabelWidth) {
      svg +=
          Text(x + barWidth / 2, base - 5,
               " class=\"week-total\" text-anchor=\"middle\" data-week=\"" + WeekText(week) + "\"",
               MinutesText(total)) +
          "\n";
    }
    if (labelled) svg += WeekAxisLabel(week, x + barWidth / 2, kTop + kWeekPlotHeight + 19);
  }
  svg += "</svg>\n<ul class=\"legend\">\n";
  // The same list and colour function as for the bars, so a key cannot differ from its segments.
  for (const ChartJob& job : jobs) {
    svg += "<li><span class=\"key\" style=\"background: " + std::string(colourOf(job.job)) +
           "\"></span>" + JobLabel(job.job, job.description) + "</li>\n";
  }
  return svg + "</ul>\n";
}

// One row of 26 units per user, in the report's order: the name ends left of the bar, the figure
// follows its end. minutes[i] belongs to row i.
std::string UserChart(const Report& byUser, const Report& table) {
  constexpr double kNameWidth = 170, kRow = 26;
  std::vector<int64_t> minutes = UserMinutes(byUser, table);
  int64_t maxMinutes = 0;
  for (int64_t m : minutes) maxMinutes = std::max(maxMinutes, m);
  // 60 units stay free for the figure after the longest bar, which leaves 448 for the bars.
  double plot = kLeft + kPlotWidth - kNameWidth - 60;
  // Only the scale's top is used, as no grid is drawn: with a largest value of 7 hours the top is
  // 8, and that bar is 392 of the 448 units long.
  double perSecond = plot / static_cast<double>(ScaleFor(maxMinutes * 60).top);
  double height = kRow * static_cast<double>(byUser.rows.size()) + 8;
  std::string svg = "<svg id=\"users\" viewBox=\"0 0 " + Number(kLeft + kPlotWidth + 10) + " " +
                    Number(height) + "\" role=\"img\" aria-label=\"Hours per user\">\n";
  double y = 4;
  for (size_t i = 0; i < byUser.rows.size(); ++i) {
    const ReportRow& r = byUser.rows[i];
    double w = static_cast<double>(minutes[i] * 60) * perSecond;
    svg += Text(kNameWidth - 6, y + 16, " text-anchor=\"end\"", HtmlEscaped(r.keys[0]));
    // A user of 0:00 gets the figure without a bar.
    if (minutes[i] > 0) {
      svg += "<rect class=\"bar\" data-user=\"" + HtmlEscaped(r.keys[0]) + "\" data-seconds=\"" +
             std::to_string(r.seconds) + "\" data-minutes=\"" + std::to_string(minutes[i]) +
             "\" x=\"" + Number(kNameWidth) + "\" y=\"" + Number(y + 3) + "\" width=\"" +
             Number(w) + "\" height=\"18\" fill=\"#1f77b4\"/>";
    }
    svg +=
        Text(kNameWidth + w + 6, y + 16, " class=\"user-total\"", MinutesText(minutes[i])) + "\n";
    y += kRow;
  }
  return svg + "</svg>\n";
}
