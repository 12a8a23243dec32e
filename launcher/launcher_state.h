#pragma once
// What the launcher's screens share for one run.
#include <cstdint>
#include <string>

#include "shared/settings.h"

// The chosen job's fields, blank-padded as the job file holds them: 33, 5, 3 and 25 characters.
struct SelectedJobFields {
  std::string description, jobNumber, subNumber, jobPath;
};

struct LauncherState {
  Settings settings;
  std::string currentUser;  // exactly 20 characters
  SelectedJobFields selectedJob;
  int16_t defaultEntryLogin = 0;
  int16_t savedFg = 7, savedBg = 0;  // the screen's colours at start
};

extern LauncherState launcherState;
