#include "session/session_runner.h"

int main() {
  return RunSession();
}
