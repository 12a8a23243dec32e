#pragma once
// How the CAD line of a session ended, as the session runner tells the lines after it in
// TARVELIN_CAD_END: empty when it ended with status 0 (or is not known), "signal N" when signal
// N ended it (also when it exited with 128 + N, as a shell or the CAD adapter reports a program
// that a signal ended), "status N" for any other non-zero exit status.
#include <string>
#include <string_view>

inline constexpr const char* kCadEndVariable = "TARVELIN_CAD_END";

// The text for a program's status as a shell reports it (128 + N after signal N).
std::string CadEndOfStatus(int status);
// TARVELIN_CAD_END when it holds one of the forms above, else empty.
std::string CadEndFromEnvironment();
// The summary's line for a CAD end that is not empty ("" for an empty one).
std::string CadEndNote(std::string_view cadEnd);
