/*
 * Takes the user and the job from the shared launcherState and only the drawing from its caller,
 * so both must be settled beforehand; status 0 is reached only once both writes have returned.
 */
#include "launcher/start_cad.h"

#include "files/session_record.h"
#include "launcher/drawing_window.h"
#include "launcher/launcher_state.h"
#include "launcher/run_launcher.h"

void StartCad(const LaunchChoice& choice) {
  const LauncherState& state = launcherState;
  const JobRecord& job = state.selectedJob;
  WriteSessionRecord(state.settings.tempDir, {state.currentUser, job.description, job.jobNumber,
                                              job.subNumber, choice.name, choice.extension});
  BlankRow(kKeyRow);
  Announce("Loading Autocad...");
  WriteLaunchFiles(state.settings, choice);
  EndLauncher(0);
}
