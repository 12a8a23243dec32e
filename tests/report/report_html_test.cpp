#include "report/report_html.h"
#include "report/report_charts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/logger/korvash_site.h"
#include "tests/report/journal_fixture.h"

namespace {

// Week 10: job 123 6 h, job 45 4 h; week 11: job 45 2 h. Ann 8 h, John <b> 4 h.
const std::string kJournal =
    WithHeader(JournalFixtureLine("2026-03-02T08:00", 360, "Ann", "123", "1") +
               JournalFixtureLine("2026-03-03T08:00", 240, "John <b>", "45", "1") +
               JournalFixtureLine("2026-03-10T08:00", 120, "Ann", "45", "2"));

std::string Page() {
  JournalContents journal = ParseJournal(kJournal, "J");
  ReportFilter filter;
  Report table = BuildReport(journal.sessions, filter, {ReportKey::Job, ReportKey::Sub});
  return FormatHtml(table, journal.sessions, filter, "2026-03-02 to 2026-03-15");
}

struct Bar {
  std::string key;
  double size;  // height of a week bar, width of a user bar
};

// The value of the attribute name in an element's start tag, empty when it has none.
std::string Attribute(std::string_view tag, const std::string& name) {
  size_t at = tag.find(" " + name + "=\"");
  if (at == std::string_view::npos) return "";
  at += name.size() + 3;
  return std::string(tag.substr(at, tag.find('"', at) - at));
}

// The bars of one chart in the DOM, in document order.
std::vector<Bar> Bars(const std::string& dom, const std::string& chart, const char* keyAttr,
                      const char* sizeAttr) {
  size_t begin = dom.find("<svg id=\"" + chart + "\"");
  size_t end = dom.find("</svg>", begin);
  std::string_view svg = std::string_view(dom).substr(begin, end - begin);
  std::vector<Bar> bars;
  for (size_t at = svg.find("<rect class=\"bar\""); at != std::string_view::npos;
       at = svg.find("<rect class=\"bar\"", at + 1)) {
    std::string_view tag = svg.substr(at, svg.find('>', at) - at);
    std::string size = Attribute(tag, sizeAttr);
    EXPECT_FALSE(size.empty()) << tag;
    bars.push_back({Attribute(tag, keyAttr), std::atof(size.c_str())});
  }
  return bars;
}

// Minutes for a short period, hours beyond; at most five ticks.
TEST(ReportHtml, ScaleSteps) {
  const std::tuple<int64_t, int64_t, int64_t> cases[] = {
      {0, 3600, 3600},
      {59, 60, 60},
      {300, 300, 60},
      {301, 360, 120},
      {1440, 1500, 300},
      {2700, 3000, 600},
      {3600, 3600, 900},
      {5400, 5400, 1800},
      {9001, 10800, 3600},
      {4 * 3600, 4 * 3600, 3600},
      {19800, 21600, 7200},
      {37 * 3600, 40 * 3600, 36000},
      {1234 * 3600, 1500 * 3600, 500 * 3600},
  };
  for (const auto& [seconds, top, step] : cases) {
    HoursScale scale = ScaleFor(seconds);
    EXPECT_EQ(scale.top, top) << seconds;
    EXPECT_EQ(scale.step, step) << seconds;
  }
}

// The texts on the segments, in document order: each one's seconds and what it says.
std::vector<std::pair<std::string, std::string>> SegmentHours(const std::string& page) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (size_t at = page.find("<text x=\""); at != std::string::npos;
       at = page.find("<text x=\"", at + 1)) {
    std::string_view tag = std::string_view(page).substr(at, page.find('>', at) - at);
    std::string seconds = Attribute(tag, "data-seconds");
    if (seconds.empty()) continue;
    size_t begin = page.find('>', at) + 1;
    texts.emplace_back(seconds, page.substr(begin, page.find('<', begin) - begin));
  }
  return texts;
}

// Each segment tall enough holds its hours, which add up to the week's above the bar; the axis
// of a short period counts minutes; the legend gives each job's description; text is 14 px or
// more everywhere.
TEST(ReportHtml, HoursOnTheSegmentsAnAxisThatFitsAndDescriptions) {
  JournalContents journal = ParseJournal(
      WithHeader(
          JournalFixtureLine("2026-03-02T08:00", 360, "Ann", "123", "1", "a.dwg",
                             "House extension, Main Street") +
          JournalFixtureLine("2026-03-03T08:00", 5, "Bo", "45", "1", "b.dwg", "Library") +
          JournalFixtureLine("2026-03-10T08:00", 120, "Ann", "45", "2", "b.dwg", "Library roof")),
      "J");
  ReportFilter all;
  std::string page =
      FormatHtml(BuildReport(journal.sessions, all, {ReportKey::Job}), journal.sessions, all, "");
  // Job 45's 5 minutes are too thin to hold a text.
  EXPECT_EQ(SegmentHours(page), (std::vector<std::pair<std::string, std::string>>{
                                    {"21600", "6:00"}, {"7200", "2:00"}}));
  EXPECT_NE(page.find(">6:05</text>"), std::string::npos);  // week 10's total
  EXPECT_NE(page.find("</span>Job 45 Library roof</li>"), std::string::npos);
  EXPECT_NE(page.find("</span>Job 123 House extension, Main Street</li>"), std::string::npos);
  EXPECT_NE(page.find("<td>45</td><td>Library roof</td>"), std::string::npos);
  EXPECT_NE(page.find("<tspan x=\"213.00\" dy=\"17\">2 Mar</tspan>"), std::string::npos) << page;

  JournalContents brief =
      ParseJournal(WithHeader(JournalFixtureLine("2026-03-02T08:00", 25, "Ann", "123", "1")), "J");
  std::string shortPage =
      FormatHtml(BuildReport(brief.sessions, all, {ReportKey::Job}), brief.sessions, all, "");
  for (const char* tick : {">0 min<", ">10 min<", ">25 min<"}) {
    EXPECT_NE(shortPage.find(tick), std::string::npos) << tick;
  }
  EXPECT_EQ(shortPage.find(" h</text>"), std::string::npos);

  for (size_t at = page.find("font"); at != std::string::npos; at = page.find("font", at + 1)) {
    size_t px = page.find("px", at);
    size_t digits = page.find_first_of("0123456789", at);
    if (page.compare(at, 10, "font-size:") != 0 && page.compare(at, 5, "font:") != 0) continue;
    EXPECT_GE(std::atoi(page.c_str() + digits), 14) << page.substr(at, px - at + 2);
  }
}

TEST(ReportHtml, SelfContainedAndEscaped) {
  std::string page = Page();
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("://"), std::string::npos);  // nothing fetched, no links out
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(page.find("John &lt;b&gt;"), std::string::npos);
  EXPECT_EQ(page.find("John <b>"), std::string::npos);
  EXPECT_NE(page.find("@page { size: A4"), std::string::npos);
}

TEST(ReportHtml, BarsInTheSource) {
  std::string page = Page();
  std::vector<Bar> weeks = Bars(page, "weeks", "data-job", "height");
  ASSERT_EQ(weeks.size(), 3u);
  // The tallest week is 10 h, the scale's top, drawn over the whole plot height.
  EXPECT_DOUBLE_EQ(weeks[0].size + weeks[1].size, kWeekPlotHeight);
  EXPECT_DOUBLE_EQ(weeks[2].size, kWeekPlotHeight / 5);
}

TEST(ReportHtml, AWeekWithoutBookingsIsAGap) {
  JournalContents journal =
      ParseJournal(JournalFixtureLine("2026-03-02T08:00", 60, "Ann", "1", "1") +
                       JournalFixtureLine("2026-03-20T08:00", 60, "Ann", "1", "1"),
                   "J");
  ReportFilter all;
  std::string page =
      FormatHtml(BuildReport(journal.sessions, all, {ReportKey::Job}), journal.sessions, all, "");
  EXPECT_EQ(Bars(page, "weeks", "data-week", "height").size(), 2u);
  for (const char* week : {">W10<", ">W11<", ">W12<"}) {
    EXPECT_NE(page.find(week), std::string::npos) << week;
  }
}

TEST(ReportHtml, SmallJobsShareOneGreySegment) {
  std::string lines;
  for (int job = 1; job <= 14; ++job) {  // job n books n hours in week 10, job 1 in week 11 too
    lines += JournalFixtureLine("2026-03-02T08:00", 60 * job, "Ann", std::to_string(job), "1");
  }
  lines += JournalFixtureLine("2026-03-09T08:00", 60, "Ann", "1", "1");
  JournalContents journal = ParseJournal(lines, "J");
  ReportFilter all;
  Report table = BuildReport(journal.sessions, all, {ReportKey::Job});
  std::string page = FormatHtml(table, journal.sessions, all, "all");
  std::vector<Bar> weeks = Bars(page, "weeks", "data-job", "data-seconds");
  // Jobs 4 to 14 have colours of their own, in order; 1, 2 and 3 share the grey one (6 h in
  // week 10).
  ASSERT_EQ(weeks.size(), 13u);
  EXPECT_EQ(weeks[10].key, "14");
  EXPECT_EQ(weeks[11].key, "other jobs");
  EXPECT_EQ(weeks[11].size, 6 * 3600);
  EXPECT_EQ(weeks[12].key, "other jobs");  // job 1 in week 11
  EXPECT_EQ(weeks[12].size, 3600);
  EXPECT_NE(page.find("</span>Other jobs</li>"), std::string::npos);
  EXPECT_NE(page.find(">W11</tspan>"), std::string::npos);
  EXPECT_LT(page.find("<svg id=\"weeks\""), page.find("<table>"));  // the charts come first
}

// Chromium in its headless form with a fresh profile: no network, no first-run work.
std::vector<std::string> Chromium(const std::string& profile, std::vector<std::string> args) {
  std::vector<std::string> argv = {"/usr/bin/chromium",
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--enable-logging=stderr",
                                   "--v=0",
                                   "--user-data-dir=" + profile};
  // Its sandbox refuses to run as root.
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

TEST(ReportHtmlBrowser, ChromiumDrawsTheCharts) {
  if (access("/usr/bin/chromium", X_OK) != 0) {
    GTEST_SKIP() << "Chromium is not installed (tools/install-deps installs the Debian package "
                    "chromium); the page was not opened in a browser";
  }
  TempDir dir;
  std::string page = dir.path() + "/report.html";
  WriteHostFile(page, Page());
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir.path()};
  std::string url = "file://" + page;

  RunResult dom = RunProcess(Chromium(dir.path() + "/profile", {"--dump-dom", url}), env);
  ASSERT_EQ(dom.status, 0) << dom.errors;
  EXPECT_EQ(dom.errors.find(":CONSOLE"), std::string::npos) << dom.errors;
  std::vector<Bar> weeks = Bars(dom.output, "weeks", "data-job", "height");
  ASSERT_EQ(weeks.size(), 3u);
  // Within a week the jobs stack in their order: 45 before 123.
  const std::pair<const char*, double> expectedWeeks[] = {
      {"45", kWeekPlotHeight * 0.4}, {"123", kWeekPlotHeight * 0.6}, {"45", kWeekPlotHeight * 0.2}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(weeks[i].key, expectedWeeks[i].first);
    EXPECT_NEAR(weeks[i].size, expectedWeeks[i].second, 0.01);
  }
  std::vector<Bar> users = Bars(dom.output, "users", "data-user", "width");
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].key, "Ann");
  EXPECT_EQ(users[1].key, "John &lt;b&gt;");
  EXPECT_NEAR(users[0].size, 2 * users[1].size, 0.01);

  // As wide as A4's text at 96 dpi, and as a phone; REPORT_SCREENSHOTS keeps the pictures there.
  const char* keep = std::getenv("REPORT_SCREENSHOTS");
  for (const char* size : {"794,1123", "390,844"}) {
    std::string shot = dir.path() + "/report-" + size + ".png";
    RunResult screenshot =
        RunProcess(Chromium(dir.path() + "/profile",
                            {"--screenshot=" + shot, std::string("--window-size=") + size, url}),
                   env);
    ASSERT_EQ(screenshot.status, 0) << screenshot.errors;
    EXPECT_EQ(ReadHostFile(shot).substr(0, 8), "\x89PNG\r\n\x1a\n");
    if (keep != nullptr) {
      std::filesystem::copy_file(shot, std::string(keep) + "/report-" + size + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  std::string pdf = dir.path() + "/report.pdf";
  RunResult printed = RunProcess(
      Chromium(dir.path() + "/profile", {"--no-pdf-header-footer", "--print-to-pdf=" + pdf, url}),
      env);
  ASSERT_EQ(printed.status, 0) << printed.errors;
  std::string bytes = ReadHostFile(pdf);
  size_t box = bytes.find("/MediaBox [0 0 ");
  ASSERT_NE(box, std::string::npos);
  char* end = nullptr;
  double width = std::strtod(bytes.c_str() + box + 15, &end);
  double height = std::strtod(end, nullptr);
  EXPECT_NEAR(width, 595.3, 1.0);  // A4 in points
  EXPECT_NEAR(height, 841.9, 1.0);
}

}  // namespace
