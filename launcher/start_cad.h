#pragma once
// The end of the launcher when a drawing (or none) is chosen.
#include "files/launch_files.h"

// Writes the session record and the launch files, and ends the launcher with the screen as it
// stands, for the CAD program that the batch file starts next.
[[noreturn]] void StartCad(const LaunchChoice& choice);
