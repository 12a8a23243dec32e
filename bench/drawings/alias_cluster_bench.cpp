// Aliases of a directory of 20,000 names made to share one alias hash (what another account can
// plant in a job directory) against 20,000 ordinary long names: the alias assignment of a
// listing and the lookup of one alias in memory, then the drawing list (ReadDirList, which
// holds 998) and one lookup through the DOS layer, as the CAD side makes it, on a directory of
// each. Medians; the ratio crafted / ordinary is what to read (target at most 2).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/drawings/drawing_drive.h"
#include "bench/support/whole_run.h"
#include "launcher/dir_list.h"
#include "util/dos/dos_aliases.h"
#include "util/dos/dos_fs.h"
#include "util/dos/dos_state.h"
#include "util/dos/paths.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNames = 20000;

std::vector<std::string> OrdinaryNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "Sheet %05d ground floor.dwg", i);
    names.emplace_back(name);
  }
  return names;
}

// Names "sheet-CCCCCCC.dwg" whose hash is that of "Sheet 00000 ground floor.dwg": the FNV-1a
// state of the first characters is kept, so that each try costs the last character and the
// extension.
std::vector<std::string> CraftedNames() {
  constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  constexpr uint64_t kPrime = 1099511628211u;
  uint32_t wanted = dos::AliasHash("Sheet 00000 ground floor.dwg");
  auto step = [](uint64_t hash, char c) { return (hash ^ static_cast<unsigned char>(c)) * kPrime; };
  uint64_t start = 14695981039346656037u;
  for (char c : std::string("sheet-")) start = step(start, c);
  std::vector<std::string> names;
  std::string name = "sheet-CCCCCCC.dwg";
  for (int outer = 0; names.size() < kNames; ++outer) {
    uint64_t h = start;
    for (int i = 0, n = outer; i < 4; ++i, n /= 36) h = step(h, name[6 + i] = kChars[n % 36]);
    for (int a = 0; a < 36 && names.size() < kNames; ++a) {
      uint64_t ha = step(h, name[10] = kChars[a]);
      for (int b = 0; b < 36 && names.size() < kNames; ++b) {
        uint64_t hb = step(ha, name[11] = kChars[b]);
        for (int c = 0; c < 36; ++c) {
          uint64_t hc = step(step(step(step(step(hb, kChars[c]), '.'), 'd'), 'w'), 'g');
          if (hc % dos::kAliasHashValues != wanted) continue;
          name[12] = kChars[c];
          names.push_back(name);
        }
      }
    }
  }
  return names;
}

std::string MakeDirectory(const std::vector<std::string>& names) {
  std::string root = std::filesystem::temp_directory_path() / "tarvelin-alias-bench-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) std::exit(1);
  for (const std::string& name : names) {
    int fd = open((root + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) std::exit(1);
    close(fd);
  }
  UseAsDriveC(root);
  return root;
}

struct Figures {
  double assign, resolve, list, lookup;
};

Figures Measure(const std::vector<std::string>& names, int runs) {
  // The last name in byte order gets its alias last: in a cluster, the end of the run.
  std::string last = names.front();
  for (const std::string& name : names) last = std::max(last, name);
  std::vector<std::string> dos = dos::DosNamesOf(names);
  std::string alias;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == last) alias = dos[i];
  }
  Figures figures{};
  figures.assign = MedianMicroseconds(runs, [&] { dos::DosNamesOf(names); });
  figures.resolve = MedianMicroseconds(runs, [&] {
    if (dos::HostNameShownAs(names, alias) != last) std::exit(2);
  });
  std::string root = MakeDirectory(names);
  FileList list;
  figures.list = MedianMicroseconds(runs, [&] { ReadDirList(list); });
  figures.lookup = MedianMicroseconds(runs, [&] {
    if (dos::ToHostPath("C:\\" + alias) != root + "/" + last) std::exit(3);
  });
  std::filesystem::remove_all(root);
  std::printf("  %-44s %s\n", "alias of the last name:", alias.c_str());
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  auto start = Clock::now();
  std::vector<std::string> crafted = CraftedNames();
  std::printf("%d crafted names of one alias hash in %.1f s\n", kNames,
              std::chrono::duration<double>(Clock::now() - start).count());
  std::printf("ordinary names:\n");
  Figures ordinary = Measure(OrdinaryNames(), runs);
  std::printf("crafted names:\n");
  Figures cluster = Measure(crafted, runs);
  const std::pair<const char*, double Figures::*> rows[] = {
      {"aliases of the listing (DosNamesOf)", &Figures::assign},
      {"one alias resolved (HostNameShownAs)", &Figures::resolve},
      {"drawing list (ReadDirList, 998 listed)", &Figures::list},
      {"one lookup through the DOS layer", &Figures::lookup},
  };
  std::printf("%-42s %12s %12s %7s\n", "medians", "ordinary us", "crafted us", "ratio");
  for (const auto& [what, field] : rows) {
    std::printf("%-42s %12.0f %12.0f %7.2f\n", what, ordinary.*field, cluster.*field,
                cluster.*field / ordinary.*field);
  }
}
