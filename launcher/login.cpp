#include "launcher/login.h"

#include "util/run_error.h"

// Until the log-in against the user file is built, nobody gets in: the run ends with a
// run-time failure.
void LogIn() {
  throw RunError(kErrInternal);
}
