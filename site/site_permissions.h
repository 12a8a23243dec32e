#pragma once
// The shared directories of a site made with --group: the group's, setgid, so that what any
// user creates there is the group's too, and closed to others (the job directory readable by
// others with --readable).
#include <filesystem>
#include <string>

#include <sys/types.h>

// The group's id; throws RunError(kErrRefused) naming a group that does not exist.
gid_t SiteGroup(const std::string& name);
// Gives the directory to the group with the mode (2770 or 2775; 2750 for the user directory,
// given to the administrator's account as well); throws RunError(kErrRefused) when the group
// cannot be given (the user is not in it).
void ShareWithGroup(const std::filesystem::path& directory, gid_t group, mode_t mode,
                    uid_t owner = static_cast<uid_t>(-1));
// The account whose user file a site with a group gets: the one named by --owner, which root
// must give, else the account that runs init. Throws RunError(kErrRefused) saying why not.
uid_t AdministratorAccount(const std::string& owner);
// Gives the user file to the administrator's account and the site's group, 0640: every member
// reads it to log in, only that account changes it. Throws RunError(kErrRefused).
void GiveUserFile(const std::filesystem::path& file, uid_t owner, gid_t group);
// What init says when root lays a site out without --group: its shared files are root's.
inline constexpr const char* kRootWithoutGroup =
    "run by root without --group, the site's shared directories and files belong to root, so "
    "only root can then use the site; --group NAME gives them to the group of its users";
