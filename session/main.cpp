/*
 * Passes the words after argv[0] to RunSession and returns its status.
 */
#include "session/session_runner.h"

int main(int argc, char** argv) {
  return RunSession({argv + 1, argv + argc});
}
