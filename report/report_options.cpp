/*
 * Turns the arguments into ReportOptions and throws a usage error at the first thing it refuses.
 * The rules tell ParseCommandLine which options exist and which take a value, and a loop then
 * applies what was given. Checks that concern two options together, the order of the dates and the
 * default period, wait until that loop is done. PeriodText puts the resulting filter into words
 * for the headings.
 */
#include "report/report_options.h"

#include <string_view>

#include "shared/command_line.h"
#include "util/run_error.h"

namespace {

[[noreturn]] void Refuse(const std::string& message) {
  throw RunError(kErrUsage, message);
}

std::vector<ReportKey> ParseKeys(std::string_view text) {
  std::vector<ReportKey> keys;
  for (size_t from = 0;;) {
    size_t comma = text.find(',', from);
    // At the last name comma is npos, which as a length means the rest of the text. "job,sub"
    // gives "job" from 0 and "sub" from 4, and a trailing comma leaves an empty name to be looked
    // up as well.
    std::string_view name =
        text.substr(from, comma == std::string_view::npos ? comma : comma - from);
    std::optional<ReportKey> key = KeyNamed(name);
    if (!key) Refuse("unknown key for --by: " + std::string(name));
    keys.push_back(*key);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  // Counted after the loop, so an unknown name is reported before an excess of keys.
  if (keys.size() > 2) Refuse("--by takes one or two keys");
  return keys;
}

int32_t DayOfDateOption(const std::string& option, std::string_view text) {
  int32_t day;
  // The length is tested first, so ParseDay sees only texts of ten characters; day is read only
  // after it has succeeded.
  if (text.size() != 10 || !ParseDay(text, day)) {
    Refuse(option + " needs a date as YYYY-MM-DD: " + std::string(text));
  }
  return day;
}

void SetOutput(ReportOptions& options, ReportOutput output) {
  // Table doubles as "none chosen yet", so the first choice passes, as does the same one repeated.
  if (options.output != ReportOutput::Table && options.output != output) {
    Refuse("--csv, --html and --check exclude each other");
  }
  options.output = output;
}

}  // namespace

ReportOptions ParseReportOptions(const std::vector<std::string>& args, int32_t today) {
  static constexpr OptionRule kRules[] = {
      kHelpOption,
      kVersionOption,
      {"csv"},
      {"check"},
      {"html", "a file"},
      {"journal", "a file"},
      {"by", "keys"},
      {"from", "a date"},
      {"to", "a date"},
      {"job", "a job number"},
      {"user", "a name"},
  };
  CommandLine line = ParseCommandLine(args, kRules);
  RefuseOperands(line);
  ReportOptions options;
  for (const GivenOption& given : line.options) {
    const std::string& value = given.value;
    std::string option = "--" + std::string(given.name);
    if (given.name == "help") {
      // Help does not end the parsing: a wrong date beside it is still refused.
      options.help = true;
    } else if (given.name == "version") {
      options.version = true;
    } else if (given.name == "csv") {
      SetOutput(options, ReportOutput::Csv);
    } else if (given.name == "check") {
      SetOutput(options, ReportOutput::Check);
    } else if (given.name == "html") {
      SetOutput(options, ReportOutput::Html);
      options.htmlFile = value;
    } else if (given.name == "journal") {
      options.journalFile = value;
    } else if (given.name == "by") {
      options.keys = ParseKeys(value);
    } else if (given.name == "from") {
      options.filter.fromDay = DayOfDateOption(option, value);
    } else if (given.name == "to") {
      options.filter.toDay = DayOfDateOption(option, value);
    } else if (given.name == "job") {
      options.filter.job = value;
    } else {
      // This branch stands for --user, the one rule not tested above. A new rule needs its own
      // branch, or its value would become the user filter.
      options.filter.user = value;
    }
  }
  // Equal days pass and give a report of one day.
  if (options.filter.fromDay && options.filter.toDay &&
      *options.filter.fromDay > *options.filter.toDay) {
    Refuse("--from " + DayText(*options.filter.fromDay) + " is later than --to " +
           DayText(*options.filter.toDay));
  }
  // One date alone leaves the other side open. With neither, a Wednesday gives the days from two
  // before it to four after it.
  if (!options.filter.fromDay && !options.filter.toDay) {
    options.filter.fromDay = WeekStart(today);
    options.filter.toDay = WeekStart(today) + 6;
  }
  return options;
}

std::string PeriodText(const ReportFilter& filter) {
  if (filter.fromDay && filter.toDay) {
    return DayText(*filter.fromDay) + " to " + DayText(*filter.toDay);
  }
  if (filter.fromDay) return "from " + DayText(*filter.fromDay);
  // Needs at least one bound in the filter, which ParseReportOptions ensures.
  return "to " + DayText(*filter.toDay);
}
