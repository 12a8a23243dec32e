#pragma once
// What the launcher's screens share for one run.
#include <cstdint>
#include <string>

#include "files/job_file.h"
#include "files/settings.h"
#include "files/user_file.h"

inline constexpr size_t kCurrentUserWidth = 20;

struct LauncherState {
  Settings settings;
  std::string currentUser;  // exactly kCurrentUserWidth characters, blank-padded
  JobRecord selectedJob;    // the chosen job, blank-padded as the job file holds it
  int16_t defaultEntryLogin = kNoDefaultEntry;
  int16_t savedFg = 7, savedBg = 0;  // the screen's colours at start
};

extern LauncherState launcherState;
