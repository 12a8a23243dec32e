#pragma once
// What terminfo's tigetstr gives for a capability that the terminal may lack.

// Whether value is a capability the terminal has: not absent (null), not cancelled (-1) and
// not empty.
inline bool IsUsableCapability(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && value[0] != '\0';
}
