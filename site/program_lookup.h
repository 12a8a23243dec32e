#pragma once
// Where the program of a batch line lies on the host, as DOS would find it.
#include <string>
#include <string_view>

// A word with a drive or a backslash is a DOS path, mapped through the drive map; a bare name
// is looked for in the DOS current directory, then along the host's PATH. Each place takes the
// exact name first, else a name ending in .EXE, .COM or .BAT without that extension (so that
// C:\TARVELIN\KORVASH.EXE runs the host program korvash). Empty when nothing is found.
std::string FindProgram(std::string_view word);
