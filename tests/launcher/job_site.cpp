#include "tests/launcher/job_site.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "launcher/job_file.h"
#include "tests/shared/test_files.h"
#include "util/dos/dos_state.h"

std::string TestJobRecord(int n) {
  char description[40];
  std::snprintf(description, sizeof description, "Job %04d", n);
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
  static std::atomic<int> serial{0};
  const TestDrives& drives = UseTestDrives();
  dos::ReloadState();
  std::string name = "J" + std::to_string(getpid() % 10000) + "_" + std::to_string(++serial);
  hostDir_ = drives.c + "/" + name;
  std::filesystem::create_directories(hostDir_);
  jobDir_ = "C:\\" + name + "\\";
}

std::string JobSite::JobFileBytes() const {
  return ReadHostFile(HostJobFile());
}

void JobSite::WriteJobFile(std::string_view bytes) const {
  WriteHostFile(HostJobFile(), bytes);
}

int StartChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    _exit(status);
  }
  return pid;
}

int WaitChild(int pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int InChild(const std::function<int()>& body) {
  return WaitChild(StartChild(body));
}
