#pragma once
// The temporary files of whole-file replacements. A replacement holds its temporary file with
// the sharing flags of an open that denies reading and writing until it has renamed it into
// place, so a temporary file that no open holds was left by a replacement that was killed; the
// next replacement of the same file removes it. One that another workstation is still writing
// stays.
#include <string>

namespace dos {

// Takes the hold on a temporary file just created (the descriptor open for reading and
// writing); false when another open holds it. Released when the descriptor is closed.
bool HoldTemp(int fd);

// Removes the leftovers of hostPath's replacements that no open holds: the fixed temporary name
// when one is given, else the unique names beside the file (its name, a dot and six hex
// digits). A link at such a name is removed too, never followed.
void RemoveUnheldTemps(const std::string& hostPath, const std::string& fixedTemp);

}  // namespace dos
