#include "util/dos/dos_aliases.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "util/dos/dos_names.h"
#include "util/strings.h"

namespace dos {
namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t kPrefixWidth = 4, kExtWidth = 3;

// What an alias keeps of its host name: the prefix before the "~" and the extension.
struct Stem {
  std::string prefix, ext;
  bool operator==(const Stem&) const = default;
};

// Up to width characters of text that a DOS name may hold, upper-cased.
std::string DosCharsOf(std::string_view text, size_t width) {
  std::string kept;
  for (char c : text) {
    if (kept.size() == width) break;
    if (IsDosNameChar(c)) kept += UpperAsciiChar(c);
  }
  return kept;
}

Stem StemOf(std::string_view hostName) {
  std::string_view::size_type dot = hostName.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? "" : hostName.substr(dot + 1);
  return {DosCharsOf(hostName.substr(0, dot), kPrefixWidth), DosCharsOf(ext, kExtWidth)};
}

std::string AliasOf(const Stem& stem, uint32_t hash) {
  std::string alias = stem.prefix;
  alias += '~';
  alias += kDigits[hash / (36 * 36) % 36];
  alias += kDigits[hash / 36 % 36];
  alias += kDigits[hash % 36];
  if (!stem.ext.empty()) alias += "." + stem.ext;
  return alias;
}

// The stem of an alias-shaped DOS name (upper case): "PREF~HHH.EXT"; nullopt for other names.
std::optional<Stem> StemOfAlias(std::string_view dosName) {
  std::string_view::size_type dot = dosName.find('.');
  std::string_view base = dosName.substr(0, dot);
  if (base.size() < 4 || base[base.size() - 4] != '~') return std::nullopt;
  for (char c : base.substr(base.size() - 3)) {
    if (std::string_view(kDigits).find(c) == std::string_view::npos) return std::nullopt;
  }
  std::string_view ext = dot == std::string_view::npos ? "" : dosName.substr(dot + 1);
  return Stem{std::string(base.substr(0, base.size() - 4)), std::string(ext)};
}

// Of two host names equal ignoring case, whether a shows the plain name rather than b.
bool ShowsPlainBefore(std::string_view a, std::string_view b) {
  bool aUpper = !HasLowerAscii(a), bUpper = !HasLowerAscii(b);
  return aUpper != bUpper ? aUpper : a < b;
}

// The plain DOS name of each host name that shows one, empty for those that need an alias.
// Only names with lower-case letters can share an upper-case form, so a directory of
// upper-case names is not grouped at all.
std::vector<std::string> PlainNamesOf(const std::vector<std::string>& hostNames) {
  std::vector<std::string> dos(hostNames.size());
  bool anyLower = false;
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!IsDosName(hostNames[i])) continue;
    dos[i] = UpperAscii(hostNames[i]);
    anyLower = anyLower || dos[i] != hostNames[i];
  }
  if (!anyLower) return dos;
  std::unordered_map<std::string_view, size_t> shown;  // upper-case form -> its member
  shown.reserve(hostNames.size());
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (dos[i].empty()) continue;
    auto [at, fresh] = shown.try_emplace(dos[i], i);
    if (!fresh && ShowsPlainBefore(hostNames[i], hostNames[at->second])) at->second = i;
  }
  std::vector<std::string> plain(hostNames.size());
  for (auto [name, i] : shown) plain[i] = name;
  return plain;
}

// The hash value of an alias-shaped name's three digits.
uint32_t HashOfAlias(std::string_view dosName) {
  std::string_view base = dosName.substr(0, dosName.find('.'));
  uint32_t hash = 0;
  for (char c : base.substr(base.size() - 3)) {
    hash = hash * 36 + static_cast<uint32_t>(std::string_view(kDigits).find(c));
  }
  return hash;
}

// The hash values taken among the aliases of one stem. Each taken value points on towards the
// next free one (a disjoint-set forest over the values, its paths compressed), so that a name
// whose hash lies in a long run of taken values finds the end of the run at once, however
// many names were made to share one hash.
struct TakenHashes {
  std::unordered_map<uint32_t, uint32_t> onward;
  uint32_t count = 0;
};

// The first free value from hash on, wrapping round; the caller makes sure one is free.
uint32_t FreeFrom(TakenHashes& taken, uint32_t hash) {
  uint32_t free = hash;
  for (auto at = taken.onward.find(free); at != taken.onward.end(); at = taken.onward.find(free)) {
    free = at->second;
  }
  while (hash != free) {  // every value on the way now points at the free one
    auto at = taken.onward.find(hash);
    hash = at->second;
    at->second = free;
  }
  return free;
}

void Take(TakenHashes& taken, uint32_t hash) {
  if (taken.onward.emplace(hash, (hash + 1) % kAliasHashValues).second) ++taken.count;
}

std::string KeyOf(const Stem& stem) {
  return stem.prefix + '.' + stem.ext;
}

// Gives an alias to every host name without a DOS name (of the one stem when given), the
// smaller host name first, each alias taken at most once and never a plain name: the first
// value free from the name's hash on.
void AssignAliases(const std::vector<std::string>& hostNames, std::vector<std::string>& dos,
                   const std::optional<Stem>& onlyStem) {
  std::unordered_map<std::string, TakenHashes> taken;  // by stem
  std::vector<size_t> pending;
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!dos[i].empty()) {
      std::optional<Stem> stem = StemOfAlias(dos[i]);
      if (stem && (!onlyStem || *stem == *onlyStem)) Take(taken[KeyOf(*stem)], HashOfAlias(dos[i]));
    } else if (!onlyStem || StemOf(hostNames[i]) == *onlyStem) {
      pending.push_back(i);
    }
  }
  std::sort(pending.begin(), pending.end(),
            [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });
  for (size_t i : pending) {
    Stem stem = StemOf(hostNames[i]);
    TakenHashes& hashes = taken[KeyOf(stem)];
    if (hashes.count == kAliasHashValues) continue;  // no alias left
    uint32_t hash = FreeFrom(hashes, AliasHash(hostNames[i]));
    Take(hashes, hash);
    dos[i] = AliasOf(stem, hash);
  }
}

}  // namespace

bool IsAliasShaped(std::string_view dosName) {
  return StemOfAlias(UpperAscii(dosName)).has_value();
}

uint32_t AliasHash(std::string_view hostName) {
  uint64_t hash = 14695981039346656037u;
  for (char c : hostName) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211u;
  }
  return static_cast<uint32_t>(hash % kAliasHashValues);
}

std::string AliasWithHash(std::string_view hostName, uint32_t hash) {
  return AliasOf(StemOf(hostName), hash);
}

std::vector<std::string> DosNamesOf(const std::vector<std::string>& hostNames) {
  std::vector<std::string> dos = PlainNamesOf(hostNames);
  if (std::find(dos.begin(), dos.end(), std::string()) != dos.end()) {
    AssignAliases(hostNames, dos, std::nullopt);
  }
  return dos;
}

std::string HostNameShownAs(const std::vector<std::string>& hostNames, std::string_view dosName) {
  std::string wanted = UpperAscii(dosName);
  // A plain name: the member of its case group that shows it.
  const std::string* member = nullptr;
  for (const std::string& name : hostNames) {
    if (EqualsIgnoringCase(name, wanted) && (member == nullptr || ShowsPlainBefore(name, *member)))
      member = &name;
  }
  if (member != nullptr) return *member;
  std::optional<Stem> stem = StemOfAlias(wanted);
  if (!stem) return "";
  std::vector<std::string> dos = PlainNamesOf(hostNames);
  AssignAliases(hostNames, dos, stem);
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (dos[i] == wanted) return hostNames[i];
  }
  return "";
}

}  // namespace dos
