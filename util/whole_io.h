#pragma once
// Whole reads and writes on host descriptors, through plain system calls: the stream library
// would bring its locale machinery and thousands of relocations into the start of every program.
#include <string>
#include <string_view>

// Writes all of bytes, resuming after interruptions and short writes: 0, or the errno of the
// failure (ENOSPC when the descriptor takes nothing more).
int WriteAll(int fd, std::string_view bytes);
// Appends what the descriptor gives until its end, resuming after interruptions: 0, or the
// errno of a failed read (bytes then holds what was read before it).
int ReadAllFrom(int fd, std::string& bytes);
// The whole file at the host path, empty when it cannot be opened; a failed read ends it with
// what was read so far.
std::string ReadWholeFile(const char* path);
