/*
 * Builds job records, files and list lines from one numbered generator, so expected bytes and
 * screen text agree, over a directory known by host and DOS path.
 */
#include "tests/launcher/job_site.h"

#include "files/job_file.h"
#include "tests/support/temp_site.h"

std::string TestJobRecord(int n) {
  char description[40];
  std::snprintf(description, sizeof description, "Job %04d", n);
  // The second field wraps at 1000: record 1234 carries "234", yet its description stays "Job
  // 1234".
  JobRecord record{description, std::to_string(n % 1000), "1", "c:\\jobs\\j" + std::to_string(n)};
  return FormJobRecord(record);
}

std::string TestJobFile(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) bytes += TestJobRecord(n);
  return bytes;
}

std::string TestJobLine(int n) {
  return JobListLine(ParseJobRecord(TestJobRecord(n)));
}

void JobSite::SetUp() {
  TempSite::SetUp();
  MakeDir("c/jobs");
  hostDir_ = Host("c/jobs");
  jobDir_ = "C:\\JOBS\\";
}

std::string JobSite::JobFileBytes() const {
  return ReadHostFile(HostJobFile());
}

void JobSite::WriteJobFile(std::string_view bytes) const {
  WriteHostFile(HostJobFile(), bytes);
}
