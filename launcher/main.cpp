/*
 * Passes the words after the program's name to RunLauncher, which never returns.
 */
#include "launcher/run_launcher.h"

int main(int argc, char** argv) {
  RunLauncher({argv + 1, argv + argc});
}
