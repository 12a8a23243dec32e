/*
 * Runs one session and returns its result as the exit status.
 */
#include "site/session_runner.h"

int main() {
  return RunSession();
}
