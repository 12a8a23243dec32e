#pragma once
// The DOS names of a host directory's entries, as a file server shows them to DOS clients.
// A host name that is a valid DOS name shows as itself in upper case; of a group of such names
// equal ignoring case only one does (the upper-case one, else the first in byte order). Every
// other name shows as an alias computed from the host name alone, "GROU~SCS.DXF": up to four
// DOS characters of the name before its last dot, "~", three base-36 digits of a fixed hash of
// the whole name, and up to three characters of its last extension. So every program on every
// workstation shows the same alias. When two names of a directory would get one alias, the
// smaller host name keeps it and the other takes the next hash value; an alias never equals a
// plain name of the directory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

inline constexpr uint32_t kAliasHashValues = 36 * 36 * 36;

// FNV-1a (64 bits) of the host name's bytes, reduced to kAliasHashValues.
uint32_t AliasHash(std::string_view hostName);
// The alias of a host name with a given hash value (below kAliasHashValues).
std::string AliasWithHash(std::string_view hostName, uint32_t hash);

// Whether a DOS name (upper case) has the shape of an alias, "PREF~HHH.EXT".
bool IsAliasShaped(std::string_view dosName);

// The DOS name of each of one directory's host names ("." and ".." left out), in their order.
// Empty for a name that no alias is left for.
std::vector<std::string> DosNamesOf(const std::vector<std::string>& hostNames);

// The host name among one directory's names that shows under dosName (a valid DOS name, in
// any case); empty when none does. Aliases are computed only when dosName can be one.
std::string HostNameShownAs(const std::vector<std::string>& hostNames, std::string_view dosName);

}  // namespace dos
