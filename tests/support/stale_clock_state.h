#pragma once
// libfaketime names a shared memory object and a semaphore after the process id and will not
// start ("shm_open failed: File exists") where a run that was killed or crashed left them for
// an id that has come round again. These shell texts remove the two named after the shell's own
// id, which the program that it then execs keeps; whoever made them has ended.
#include <string>

inline constexpr const char* kClearStaleClockState =
    "rm -f /dev/shm/faketime_shm_$$ /dev/shm/sem.faketime_sem_$$ 2>/dev/null; ";

// The words that go before a command in a shell line (ahead of any env with the preload, so
// that the shell itself is not run with it).
inline std::string StaleClockStateCleared() {
  return std::string("sh -c '") + kClearStaleClockState + "exec \"$@\"' sh ";
}
