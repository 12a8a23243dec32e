#include "launcher/user_editor.h"

#include "util/run_error.h"

// Until the user file editor is built, reaching it ends the run with a run-time failure.
void UserEditor() {
  throw RunError(kErrInternal);
}
