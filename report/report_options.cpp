#include "report/report_options.h"

#include <string_view>

namespace {

std::vector<ReportKey> ParseKeys(std::string_view text) {
  std::vector<ReportKey> keys;
  for (size_t from = 0;;) {
    size_t comma = text.find(',', from);
    std::string_view name =
        text.substr(from, comma == std::string_view::npos ? comma : comma - from);
    std::optional<ReportKey> key = KeyNamed(name);
    if (!key) throw UsageError("unknown key for --by: " + std::string(name));
    keys.push_back(*key);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (keys.size() > 2) throw UsageError("--by takes one or two keys");
  return keys;
}

int32_t DayOfDateOption(const std::string& option, std::string_view text) {
  int32_t day;
  if (text.size() != 10 || !ParseDay(text, day)) {
    throw UsageError(option + " needs a date as YYYY-MM-DD: " + std::string(text));
  }
  return day;
}

void SetOutput(ReportOptions& options, ReportOutput output) {
  if (options.output != ReportOutput::Table && options.output != output) {
    throw UsageError("--csv, --html and --check exclude each other");
  }
  options.output = output;
}

}  // namespace

ReportOptions ParseReportOptions(const std::vector<std::string>& args, int32_t today) {
  ReportOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::string value;
    bool inlineValue = false;
    if (size_t equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
      inlineValue = true;
    }
    auto takeValue = [&] {
      if (inlineValue) return value;
      if (i + 1 >= args.size()) throw UsageError(option + " needs a value");
      return args[++i];
    };
    if (option == "--help" || option == "-h") {
      options.help = true;
    } else if (option == "--csv") {
      SetOutput(options, ReportOutput::Csv);
    } else if (option == "--check") {
      SetOutput(options, ReportOutput::Check);
    } else if (option == "--html") {
      SetOutput(options, ReportOutput::Html);
      options.htmlFile = takeValue();
    } else if (option == "--journal") {
      options.journalFile = takeValue();
    } else if (option == "--by") {
      options.keys = ParseKeys(takeValue());
    } else if (option == "--from") {
      options.filter.fromDay = DayOfDateOption(option, takeValue());
    } else if (option == "--to") {
      options.filter.toDay = DayOfDateOption(option, takeValue());
    } else if (option == "--job") {
      options.filter.job = takeValue();
    } else if (option == "--user") {
      options.filter.user = takeValue();
    } else {
      throw UsageError("unknown option: " + args[i]);
    }
  }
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
  return "to " + DayText(*filter.toDay);
}
