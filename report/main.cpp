#include "report/report_run.h"

int main(int argc, char** argv) {
  return RunReport(std::vector<std::string>(argv + 1, argv + argc));
}
