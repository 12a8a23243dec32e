#pragma once
// Terminal resizes, watched through a self-pipe: SIGWINCH only raises a flag and writes a byte,
// so that a wait on the pipe's read end wakes at once.

// Installs the handler once per process.
void WatchResizes();
// The descriptor to wait on beside the input; -1 when the pipe could not be made.
int ResizeWakeFd();
// Whether a resize came since the last call; empties the pipe.
bool TakeResize();
