#pragma once
// Symbolic links stay inside their drive, as a file server's "wide links = no" keeps them: a
// path on a drive is followed through a link only when where it leads, every component
// resolved, lies inside the canonical path of the same drive's root. A link that leads out of
// the drive (into another drive of the site too) or nowhere is taken for no entry at all. The
// root's own links are resolved once per process, so a drive whose root is itself a link works.
// What the drawing list and the CAD side reach goes through this; the programs' own files and
// configuration, which the site places, do not.
#include <optional>
#include <string>

#include "util/dos/canonical_path.h"

namespace dos {

// Where a host path on a mapped drive leads, every link resolved, when that lies inside the
// drive's canonical root; nullopt when it leads outside, through a dangling link or a loop, or
// lies on no drive. A last name at which no entry stands (not even a link) is resolved through
// its directory, for a file about to be made.
std::optional<std::string> ResolvedInsideDrive(const std::string& hostPath);

// Whether the entry of hostDir named name is a link that leads out of its drive or nowhere.
// Entries that are not links are not looked at further.
bool IsOutsideLink(const std::string& hostDir, const std::string& name);

}  // namespace dos
