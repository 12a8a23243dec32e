#include "launcher/run_launcher.h"

int main() {
  RunLauncher();
}
