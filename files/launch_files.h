#pragma once
// The batch file and the CAD script that the launcher leaves in the temporary directory for the
// site's start-up procedure: the batch file starts the CAD program, then the logger.
#include <string>
#include <string_view>

#include "files/file_names.h"
#include "files/launch_files_chosen.h"
#include "files/settings.h"

// How the drawing selection ended.
enum class LaunchMode {
  ExistingFile,  // Enter on a listed drawing or script
  NoDrawing,     // the new-drawing prompt answered with nothing
  NewDrawing,    // a new drawing, optionally from a prototype
};

struct LaunchChoice {
  std::string name;  // without directory and extension, lower case
  LaunchMode mode = LaunchMode::NoDrawing;
  std::string extension;  // a drawing extension (drawing=) or ".scr"
  // Full path, without its extension when that is the one new drawings get (NewDrawing with a
  // prototype).
  std::string prototype;
  std::string newName;  // the bare name, or the full path without extension (NewDrawing)
  bool hasPrototype = false;
  // The listed entry (ExistingFile): its host path, links resolved, and which file it was.
  ChosenFile listed;
};

struct LaunchFileTexts {
  std::string batchPath;
  std::string batch;
  std::string scriptPath;  // empty when no script is due
  std::string script;
};

LaunchFileTexts FormLaunchFiles(const Settings& settings, const LaunchChoice& choice);
// Creates the batch file and, when one is due, the script, each replacing what was there, and
// records the chosen file's host path (files/launch_files_chosen.h), or removes an old record.
void WriteLaunchFiles(const Settings& settings, const LaunchChoice& choice);
