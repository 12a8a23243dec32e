// The plain way to list a directory by size, for comparison: readdir, stat each entry, sort by
// size, print one line per entry.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

struct Entry {
  std::string name;
  struct stat st;
};

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 1;
  std::vector<Entry> entries;
  while (const dirent* e = readdir(d)) {
    Entry entry{e->d_name, {}};
    if (stat((dir + "/" + entry.name).c_str(), &entry.st) == 0) entries.push_back(entry);
  }
  closedir(d);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.st.st_size < b.st.st_size; });
  for (const Entry& entry : entries) {
    tm local{};
    localtime_r(&entry.st.st_mtime, &local);
    char when[32];
    strftime(when, sizeof when, "%m-%d-%Y  %H:%M:%S", &local);
    std::printf("%-12s  %8lld  %s\n", entry.name.c_str(), static_cast<long long>(entry.st.st_size),
                when);
  }
  return 0;
}
