#include "report/report_html.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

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

TEST(ReportHtml, ScaleSteps) {
  const std::tuple<double, int64_t, int64_t> cases[] = {
      {0, 1, 1},   {0.4, 1, 1},   {4, 4, 1},    {5, 5, 1},         {5.5, 6, 2},
      {10, 10, 2}, {10.1, 15, 5}, {37, 40, 10}, {1234, 1500, 500},
  };
  for (const auto& [hours, top, step] : cases) {
    HoursScale scale = ScaleFor(hours);
    EXPECT_EQ(scale.top, top) << hours;
    EXPECT_EQ(scale.step, step) << hours;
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
  for (const char* week : {">2026-W10<", ">2026-W11<", ">2026-W12<"}) {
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
  // Jobs 4 to 14 have colours of their own; 1, 2 and 3 share the grey one (6 h in week 10).
  ASSERT_EQ(weeks.size(), 13u);
  EXPECT_EQ(weeks[10].key, "9");
  EXPECT_EQ(weeks[11].key, "other jobs");
  EXPECT_EQ(weeks[11].size, 6 * 3600);
  EXPECT_EQ(weeks[12].key, "other jobs");  // job 1 in week 11
  EXPECT_EQ(weeks[12].size, 3600);
  EXPECT_NE(page.find(">Other jobs</text>"), std::string::npos);
  EXPECT_NE(page.find(">2026-W11</text>"), std::string::npos);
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
  const std::pair<const char*, double> expectedWeeks[] = {
      {"123", kWeekPlotHeight * 0.6}, {"45", kWeekPlotHeight * 0.4}, {"45", kWeekPlotHeight * 0.2}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(weeks[i].key, expectedWeeks[i].first);
    EXPECT_NEAR(weeks[i].size, expectedWeeks[i].second, 0.01);
  }
  std::vector<Bar> users = Bars(dom.output, "users", "data-user", "width");
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].key, "Ann");
  EXPECT_EQ(users[1].key, "John &lt;b&gt;");
  EXPECT_NEAR(users[0].size, 2 * users[1].size, 0.01);

  std::string shot = dir.path() + "/report.png";
  RunResult screenshot = RunProcess(
      Chromium(dir.path() + "/profile", {"--screenshot=" + shot, "--window-size=900,1200", url}),
      env);
  ASSERT_EQ(screenshot.status, 0) << screenshot.errors;
  EXPECT_EQ(ReadHostFile(shot).substr(0, 8), "\x89PNG\r\n\x1a\n");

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
