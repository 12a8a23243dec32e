/*
 * Decides whether a text can serve as a job number: it is trimmed, checked for length and dots,
 * then for the DOS character set and the reserved device names.
 */
#include "shared/job_number.h"

#include <array>

#include "util/dos/dos_names.h"
#include "util/strings.h"

namespace {

constexpr std::array<std::string_view, 11> kDeviceNames = {
    "CON", "NUL", "PRN", "AUX", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};

bool IsDeviceName(std::string_view name) {
  for (std::string_view device : kDeviceNames) {
    if (EqualsIgnoringCase(name, device)) return true;
  }
  return false;
}

}  // namespace

bool IsUsableJobNumber(std::string_view jobNumber) {
  std::string name = STRIP2(jobNumber);
  // A dot is refused here because it would begin an extension before .LOG is added.
  if (name.empty() || name.size() > 8 || name.find('.') != std::string::npos) return false;
  return dos::IsDosName(name) && !IsDeviceName(name);
}
