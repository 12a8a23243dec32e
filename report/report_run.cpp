/*
 * Carries one run of the program from its arguments to its exit status. The options settle where
 * the journal lies, and that decides between reading it as a shared file on a drive and as a plain
 * host file. Either way StreamJournal passes the sessions one by one to a callback that fills the
 * tallies, so a single pass serves the table and the charts alike. Output is formed only when the
 * stream has ended. Failures travel up as RunError to RunReport, which reports them.
 */
#include "report/report_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
#include "util/dos/paths.h"
#include "util/run_error.h"

namespace {

// Where the journal is read from and how its warnings name it.
struct JournalSource {
  // The path as the user typed it, or the configured DOS path when none was given.
  std::string name;
  std::string dosPath;  // empty when it lies on no drive
};

// The DOS path of the journal: the given host file's, or the configured log directory's; empty
// when the given file lies on no drive.
std::string JournalPath(const ReportOptions& options) {
  if (options.journalFile.empty()) {
    // The two are joined as they stand, so the directory must bring its own closing backslash.
    return LoadLogDirectoryFor(RequireProgramPathAsNamed()) + std::string(kJournalName);
  }
  std::error_code error;
  // A relative path counts from the current directory. An error here is not reported: the empty
  // result leads to reading a plain file, and opening that file reports what is wrong.
  std::filesystem::path host = std::filesystem::absolute(options.journalFile, error);
  return error ? "" : dos::FromHostPath(host.string()).value_or("");
}

JournalSource SourceOf(const ReportOptions& options) {
  std::string path = JournalPath(options);
  return {options.journalFile.empty() ? path : options.journalFile, path};
}

// A copy of the journal on no drive, read as a plain file.
void StreamPlainFile(const std::string& file, const JournalVisitor& visitor) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  // The size taken here bounds the reading, so lines appended later are not part of the report.
  if (fd < 0 || fstat(fd, &status) != 0) {
    if (fd >= 0) close(fd);
    throw RunError(kErrPathFileAccess, "cannot read " + file);
  }
  auto read = [&](int64_t offset, char* buffer, size_t count) {
    ssize_t got;
    // A read interrupted by a signal is tried again. At the end of the file pread gives 0, on
    // which StreamJournal stops.
    while ((got = pread(fd, buffer, count, offset)) < 0 && errno == EINTR) {
    }
    if (got < 0) {
      // The throw skips the close that follows StreamJournal, so the descriptor is closed here
      // first.
      close(fd);
      throw RunError(kErrPathFileAccess, "cannot read " + file);
    }
    return static_cast<size_t>(got);
  };
  StreamJournal(read, status.st_size, file, visitor);
  close(fd);
}

// A journal on a drive is shared with the workstations that write it: read up to the size it
// had when opened, while they go on appending.
dos::SharedFile OpenJournal(const JournalSource& source, bool configured) {
  try {
    return dos::OpenShared(source.dosPath, dos::Access::Read, dos::Sharing::DenyNone);
  } catch (const RunError& failure) {
    // The hint helps only where the configured journal is missing; for a file named with --journal
    // the setting has no bearing.
    std::string hint = failure.code == kErrFileNotFound && configured
                           ? " (bookings are journaled when tarvelin.cfg says journal=on)"
                           : "";
    throw RunError(failure.code, source.name + ": " + FailureMessage(failure.code) + hint);
  }
}

void StreamSharedFile(const JournalSource& source, bool configured, const JournalVisitor& visitor) {
  dos::SharedFile file = OpenJournal(source, configured);
  auto read = [&](int64_t offset, char* buffer, size_t count) {
    try {
      return file.ReadInto(offset, buffer, count);
    } catch (const RunError& failure) {
      // Thrown again with the same code, so that the message names the journal.
      throw RunError(failure.code, source.name + ": " + FailureMessage(failure.code));
    }
  };
  StreamJournal(read, file.SizeWhenOpened(), source.name, visitor);
}

void StreamSessions(const ReportOptions& options, const JournalSource& source,
                    const std::function<void(const JournalSession&)>& session) {
  // Warnings go to the error stream and so never mix with a table or CSV sent to standard output.
  JournalVisitor visitor{session, [](const std::string& warning) {
                           std::cerr << "tarvelin-report: " << warning << "\n";
                         }};
  // An empty DOS path implies that --journal was given, since the configured path at least ends in
  // the journal's name; journalFile is therefore set here.
  if (source.dosPath.empty()) {
    StreamPlainFile(options.journalFile, visitor);
  } else {
    StreamSharedFile(source, options.journalFile.empty(), visitor);
  }
}

void WriteHtml(const std::string& file, const std::string& page) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << page;
  // Buffered bytes may reach the disk only on closing, so the test comes after it and also catches
  // a full disk. A failed open leaves the stream failed too, and the one test covers both.
  out.close();
  if (!out) throw RunError(kErrDeviceIo, "cannot write " + file);
}

int WriteCheck(const ReportOptions& options, const JournalSource& source) {
  if (source.dosPath.empty()) {
    // The sessions are dropped, but the pass still prints warnings for unreadable lines, and a
    // file that cannot be read fails with its own message before --check is refused.
    StreamSessions(options, source, [](const JournalSession&) {});
    throw RunError(kErrPathNotFound, "--check needs a journal on a drive of TARVELIN_DRIVES");
  }
  // Of the filter only the job counts here; the period, the user and the keys play no part in the
  // check.
  CheckTally tally = StartCheck(options.filter.job);
  StreamSessions(options, source, [&](const JournalSession& session) { Tally(tally, session); });
  std::string logDir = source.dosPath.substr(0, source.dosPath.rfind('\\') + 1);
  std::vector<CheckDifference> differences = CheckJobLogs(tally, logDir);
  std::cout << FormatCheck(differences);
  return differences.empty() ? 0 : 1;
}

int WriteReport(const ReportOptions& options) {
  JournalSource source = SourceOf(options);
  if (options.output == ReportOutput::Check) return WriteCheck(options, source);
  ReportTally table(options.keys, options.filter);
  if (options.output != ReportOutput::Html) {
    StreamSessions(options, source, [&](const JournalSession& session) { Tally(table, session); });
  } else {
    HtmlCharts charts = StartCharts(options.filter);
    // Both tallies are fed within the callback because a session's views end with it; keeping the
    // sessions for a second pass would leave them dangling.
    StreamSessions(options, source, [&](const JournalSession& session) {
      Tally(table, session);
      Tally(charts, session);
    });
    // The page is complete before WriteHtml opens and empties the file, so a journal that fails to
    // read leaves an earlier page as it was.
    WriteHtml(options.htmlFile,
              FormatHtml(TalliedReport(table), charts, PeriodText(options.filter)));
    return 0;
  }
  Report report = TalliedReport(table);
  if (options.output == ReportOutput::Csv) {
    std::cout << FormatCsv(report);
  } else {
    // Only the plain table is headed by its period; with --csv the output is FormatCsv's text and
    // nothing before it.
    std::cout << "Hours " << PeriodText(options.filter) << "\n\n" << FormatTable(report);
  }
  return 0;
}

}  // namespace

int RunReport(const std::vector<std::string>& args) {
  return RunProgram(
      [&] {
        // Parsing happens inside the function given to RunProgram, so that a wrong option reaches
        // the failure handler below like any other RunError. The local date decides which week is
        // the default.
        ReportOptions options = ParseReportOptions(args, DayNumber(LocalNow().date));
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
