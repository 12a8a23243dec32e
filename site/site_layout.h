#pragma once
// The site's directories and programs: the drives C and F under the site's directory, the
// programs (wrappers of the installed ones when the site tool runs from the installed package,
// else copies) and their configuration in C:\TARVELIN, the CAD program as C:\ACAD\acad.exe,
// and the first user file.
#include <filesystem>
#include <string>

#include "site/init_options.h"
#include "site/made_paths.h"

// The CAD program to place: the one named, else the stand-in beside the site tool. Throws
// RunError(kErrRefused, message) when a program that a session needs is not beside the site
// tool in programDir.
std::filesystem::path FindPrograms(const SiteInitOptions& options,
                                   const std::filesystem::path& programDir);
// The site's drives, made current for this process so that its DOS paths reach the new site;
// gives the TARVELIN_DRIVES value.
std::string UseSiteDrives(const std::filesystem::path& root);
// The directories, the programs, tarvelin.cfg and an empty job file where none stands; with a
// group, the shared directories are the group's before anything is made in them. What it
// makes is noted in made.
void LayOut(const SiteInitOptions& options, const std::filesystem::path& root,
            const std::filesystem::path& programDir, const std::filesystem::path& cad,
            MadePaths& made);
// The first user file, as create-user-file makes it; one that stands is kept.
void MakeUserFile(const SiteInitOptions& options, const std::filesystem::path& root,
                  MadePaths& made);
// The site's program directory under root.
std::filesystem::path SiteProgramDir(const std::filesystem::path& root);
