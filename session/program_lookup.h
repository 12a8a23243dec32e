#pragma once
// Where the program of a batch line lies on the host, as DOS would find it.
#include <string>
#include <string_view>

// A word with a drive or a backslash is a DOS path, mapped through the drive map; a bare name
// is looked for along the host's PATH only, never in the DOS current directory: that is a job
// directory, which every user can write, and a program planted there must not run in place of
// the site's. Names match ignoring case, as on DOS. Each place takes the exact name first, else a
// name ending in .EXE, .COM or .BAT without that extension (so that C:\TARVELIN\KORVASH.EXE runs
// the host program korvash). Empty when nothing is found.
std::string FindProgram(std::string_view word);
