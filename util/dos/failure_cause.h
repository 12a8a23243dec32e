#pragma once
// The cause of a failed file operation as the system states it, for the line that follows a
// failure's message: an unmapped drive, the account and group that a refusal names, a
// read-only file system, a missing file.
#include <string>
#include <string_view>

#include "util/run_error.h"

namespace dos {

// The cause of a failed operation on hostPath (errno hostError): "read-only file system",
// "no such file", "permission denied for cad7 (not in group cad; after usermod -aG, log in
// again)", ...
std::string HostCause(int hostError, const std::string& hostPath);
// "not mapped: F: is not in TARVELIN_DRIVES (C=/srv/cad/c)".
std::string NotMappedCause(char letter);
// Why a DOS path names nothing that can be reached: notes the host path and the cause in
// failure (and the DOS path, unless it names one already). Nothing is noted when something
// is there after all.
void ExplainMissing(RunError& failure, std::string_view dosPath);

}  // namespace dos
