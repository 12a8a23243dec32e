#pragma once
// The shared directories of a site made with --group: the group's, setgid, so that what any
// user creates there is the group's too, and closed to others (the job directory readable by
// others with --readable).
#include <filesystem>
#include <string>

#include <sys/types.h>

// The group's id; throws RunError(kErrRefused) naming a group that does not exist.
gid_t SiteGroup(const std::string& name);
// Gives the directory to the group with the mode (2770 or 2775); throws RunError(kErrRefused)
// when the group cannot be given (the user is not in it).
void ShareWithGroup(const std::filesystem::path& directory, gid_t group, mode_t mode);
// What init says when root lays a site out without --group: its shared files are root's.
inline constexpr const char* kRootWithoutGroup =
    "run by root without --group, the site's shared directories and files belong to root, so "
    "only root can then use the site; --group NAME gives them to the group of its users";
