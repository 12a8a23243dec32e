#pragma once
// The end signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) while the program holds the terminal: the
// terminal gets its start-up modes back and the bytes last noted, then the process ends by the
// signal as it would have without a handler.
#include <string_view>

// Notes the terminal's modes on standard output and installs the handlers.
void HandleEndSignals();
// Back to the default actions.
void ReleaseEndSignals();
// What the handler writes to standard output before it restores the modes (cut to 128 bytes).
void NoteEndSignalRestore(std::string_view bytes);
// Does what the handler does, from ordinary code: for a terminal that has gone away.
[[noreturn]] void EndAsOnSignal(int signalNumber);
// Ends the process by the signal's default action, so that its parent sees 128 + the signal
// number, even where the signal was blocked or ignored.
[[noreturn]] void EndBySignal(int signalNumber);
