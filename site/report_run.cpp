/*
 * Turns the command line of tarvelin-report into a printed report, an HTML file or a check of the
 * job logs, and the outcome into an exit status. RunReport parses the options and hands them to
 * WriteReport, which reads the journal, parses it into sessions and feeds those to the chosen
 * output. Usage, settings and run errors travel up as exceptions and end in RunReport as a message
 * on stderr and status 2. A journal that cannot be read is the exception: WriteReport reports it
 * itself, because there the path is known.
 */
#include "site/report_run.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>

#include "logger/journal.h"
#include "shared/failure_message.h"
#include "shared/settings.h"
#include "shared/text_file.h"
#include "site/report_check.h"
#include "site/report_html.h"
#include "site/report_options.h"
#include "util/dos/dos_fs.h"
#include "util/run_error.h"

namespace {

int32_t Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  // The formatted day is read back by ParseDay, so that function alone decides how a date becomes
  // a number.
  int32_t day = 0;
  ParseDay(text, day);
  return day;
}

// The DOS path of the journal: the given host file, or the one of the configured log directory.
std::string JournalPath(const ReportOptions& options) {
  if (options.journalFile.empty()) {
    return LoadLoggerSettings().logDir + std::string(kJournalName);
  }
  std::error_code error;
  std::filesystem::path host = std::filesystem::absolute(options.journalFile, error);
  std::optional<std::string> path = dos::FromHostPath(host.string());
  if (error || !path) {
    throw UsageError(options.journalFile + " lies on no drive of TARVELIN_DRIVES");
  }
  return *path;
}

void WriteHtml(const std::string& file, const std::string& page) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << page;
  // Closing flushes what is still buffered, so the test below also sees a write that fails only at
  // the end, such as on a full disk.
  out.close();
  if (!out) throw UsageError("cannot write " + file);
}

int WriteReport(const ReportOptions& options) {
  std::string path = JournalPath(options);
  std::string text;
  try {
    text = ReadTextFile(path, dos::Sharing::DenyNone);
  } catch (const RunError& failure) {
    std::cerr << "tarvelin-report: " << path << ": " << FailureMessage(failure.code) << "\n";
    if (failure.code == kErrFileNotFound) {
      std::cerr << "tarvelin-report: bookings are journaled when tarvelin.cfg says journal=on\n";
    }
    return 2;
  }
  // Messages name the journal as the user typed it, and by its DOS path only when it came from the
  // settings.
  JournalContents journal =
      ParseJournal(text, options.journalFile.empty() ? path : options.journalFile);
  for (const std::string& warning : journal.warnings) {
    std::cerr << "tarvelin-report: " << warning << "\n";
  }
  if (options.output == ReportOutput::Check) {
    // The directory passed on is the journal's own: f:\logs\x gives f:\logs\, and a path without a
    // backslash gives an empty text, since npos + 1 is 0.
    std::vector<CheckDifference> differences =
        CheckJobLogs(journal.sessions, path.substr(0, path.rfind('\\') + 1), options.filter.job);
    std::cout << FormatCheck(differences);
    return differences.empty() ? 0 : 1;
  }
  Report report = BuildReport(journal.sessions, options.filter, options.keys);
  switch (options.output) {
    case ReportOutput::Csv:
      std::cout << FormatCsv(report);
      break;
    case ReportOutput::Html:
      WriteHtml(options.htmlFile,
                FormatHtml(report, journal.sessions, options.filter, PeriodText(options.filter)));
      break;
    default:
      std::cout << "Hours " << PeriodText(options.filter) << "\n\n" << FormatTable(report);
  }
  return 0;
}

}  // namespace

int RunReport(const std::vector<std::string>& args) {
  try {
    ReportOptions options = ParseReportOptions(args, Today());
    if (options.help) {
      std::cout << kReportUsage;
      return 0;
    }
    return WriteReport(options);
  } catch (const UsageError& error) {
    std::cerr << "tarvelin-report: " << error.what() << "\n" << kReportUsage;
  } catch (const SettingsError& error) {
    std::cerr << "tarvelin-report: " << error.message << "\n";
  } catch (const RunError& failure) {
    std::cerr << "tarvelin-report: " << FailureMessage(failure.code) << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << "tarvelin-report: " << FailureMessage(kErrOutOfMemory) << "\n";
  }
  return 2;
}
