#pragma once
// The new-drawing prompt below the file list: a drawing name, and after "=" a prototype, typed
// and checked until valid.
#include "files/launch_files.h"

// The choice entered (no drawing for an empty entry); false when the user backs out.
bool EnterNewDrawing(LaunchChoice& choice);
