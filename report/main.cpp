#include "report/report_run.h"
#include "shared/user_temp_drive.h"
#include "util/run_error.h"

int main(int argc, char** argv) {
  // Run by hand, outside a session: the drives that a session has, T: among them.
  try {
    AddUserTempDrive();
  } catch (const RunError&) {
    // The report reads only the log directory; it goes on without T:.
  }
  return RunReport(std::vector<std::string>(argv + 1, argv + argc));
}
