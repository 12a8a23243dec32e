#include "report/report_run.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "files/journal.h"
#include "files/settings.h"
#include "report/report_check.h"
#include "report/report_html.h"
#include "report/report_options.h"
#include "shared/command_line.h"
#include "shared/failure_message.h"
#include "shared/program_top.h"
#include "shared/text_file.h"
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace {

int32_t Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  int32_t day = 0;
  ParseDay(text, day);
  return day;
}

struct JournalText {
  std::string name;    // as the warnings name it
  std::string logDir;  // DOS directory of the job logs beside it; empty when on no drive
  std::string text;
};

// The DOS path of the journal: the given host file's, or the configured log directory's; empty
// when the given file lies on no drive.
std::string JournalPath(const ReportOptions& options) {
  if (options.journalFile.empty()) {
    return LoadLogDirectoryFor(RequireProgramPathAsNamed()) + std::string(kJournalName);
  }
  std::error_code error;
  std::filesystem::path host = std::filesystem::absolute(options.journalFile, error);
  return error ? "" : dos::FromHostPath(host.string()).value_or("");
}

// A journal on a drive is shared with the workstations that write it; a copy elsewhere is
// read as a plain file.
JournalText ReadJournal(const ReportOptions& options) {
  std::string path = JournalPath(options);
  if (path.empty()) {
    std::ifstream in(options.journalFile, std::ios::binary);
    if (!in.is_open()) throw RunError(kErrPathFileAccess, "cannot read " + options.journalFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw RunError(kErrPathFileAccess, "cannot read " + options.journalFile);
    return {options.journalFile, "", std::move(text)};
  }
  std::string name = options.journalFile.empty() ? path : options.journalFile;
  try {
    return {name, path.substr(0, path.rfind('\\') + 1), ReadTextFile(path, dos::Sharing::DenyNone)};
  } catch (const RunError& failure) {
    std::string hint = failure.code == kErrFileNotFound && options.journalFile.empty()
                           ? " (bookings are journaled when tarvelin.cfg says journal=on)"
                           : "";
    throw RunError(failure.code, name + ": " + FailureMessage(failure.code) + hint);
  }
}

void WriteHtml(const std::string& file, const std::string& page) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  if (!out) throw RunError(kErrDeviceIo, "cannot write " + file);
}

int WriteReport(const ReportOptions& options) {
  JournalText file = ReadJournal(options);
  JournalContents journal = ParseJournal(std::move(file.text), file.name);
  for (const std::string& warning : journal.warnings) {
    std::cerr << "tarvelin-report: " << warning << "\n";
  }
  if (options.output == ReportOutput::Check) {
    if (file.logDir.empty()) {
      throw RunError(kErrPathNotFound, "--check needs a journal on a drive of TARVELIN_DRIVES");
    }
    std::vector<CheckDifference> differences =
        CheckJobLogs(journal.sessions, file.logDir, options.filter.job);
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
  return RunProgram(
      [&] {
        ReportOptions options = ParseReportOptions(args, Today());
        if (options.help) {
          std::cout << kReportUsage;
        } else if (options.version) {
          std::cout << VersionText("tarvelin-report");
        } else {
          return WriteReport(options);
        }
        return 0;
      },
      [](const RunError& failure) {
        ComplainAndEnd("tarvelin-report", failure);
        // The report ends every failure with status 2; 1 means that --check found differences.
        return 2;
      });
}
